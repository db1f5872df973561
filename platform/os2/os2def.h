// Basic OS/2 types shared by the Control Program and Presentation Manager headers.
// Written for this project from the documented OS/2 type names and sizes.
#pragma once

#include <cstdint>

typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef char CHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t BOOL;
typedef void VOID;

typedef BYTE* PBYTE;
typedef CHAR* PCHAR;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef USHORT* PUSHORT;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef void* PVOID;
typedef PVOID* PPVOID;

typedef ULONG APIRET;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUSHORT(l) ((USHORT)((ULONG)(l) & 0xFFFF))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xFFFF))
#define LOUCHAR(w) ((UCHAR)((w) & 0xFF))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w) >> 8) & 0xFF))
