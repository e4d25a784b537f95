#pragma once
// Resource identifiers, shared by the .rc file and the code.

#define IDS_DESCRIPTION 1 /* the name the screen-saver settings list shows */
#define IDI_PROGRAM 100
#define IDR_TILE 200
