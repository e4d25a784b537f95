"""Prints the id of every end-to-end test case, one per line, for CTest to register."""
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)


def walk(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from walk(item)
        else:
            yield item.id()


loader = unittest.TestLoader()
suite = loader.discover(here, pattern="test_*.py", top_level_dir=here)
if loader.errors:
    for error in loader.errors:
        print(error, file=sys.stderr)
    sys.exit(1)
for case_id in walk(suite):
    print(case_id)
