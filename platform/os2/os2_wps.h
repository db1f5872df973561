// Workplace Shell object creation, as the installer calls it.
// Written for this project from the documented OS/2 names and values.
#pragma once

#include "os2def.h"

typedef ULONG HOBJECT;

// What WinCreateObject does when an object with the setup string's OBJECTID already exists.
#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

// Creates an object of a class in a location ("<WP_DESKTOP>", a folder's object id, or the path
// of a folder). The setup string is KEY=VALUE pairs separated by ';'. Returns 0 when the class
// is unknown, the location cannot be found, or an object with the same OBJECTID exists and the
// flags say to fail.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags);

// Makes a class known to the Workplace Shell, so that objects of it can be created.
BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);

// The object an object id ("<ORV_FOLDER>") or a folder's path names; 0 when there is none.
HOBJECT WinQueryObject(PCSZ pszObjectID);

// Destroys an object; a folder's contents go with it (and the folder's directory, when empty).
BOOL WinDestroyObject(HOBJECT hObject);

// Moves an object into another folder; returns the object's handle, 0 on failure.
HOBJECT WinMoveObject(HOBJECT hObjectofObject, HOBJECT hObjectofDest, ULONG ulReserved);

// The objects directly inside a folder, up to max of them; returns how many there are. The shell
// answers this through the folder object's own content query; programs of this platform ask here.
ULONG WinQueryFolderContents(HOBJECT hFolder, HOBJECT* pObjects, ULONG max);
