#pragma once
// Image lists (rows of equally sized images, each with its transparency mask) and the
// bitmaps of a module's resources that fill them.
#include "platform/system/types.h"

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

// ImageList_Create flags: ILC_MASK keeps a mask per image (the colour given to
// ImageList_AddMasked becomes transparent).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;

// A new empty list of cx x cy images, or nullptr for a size out of 1..1024 or counts
// below 0. `initial` and `grow` say how much room to reserve; the list grows as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts `bitmap` into images of the list's width, left to right (a bitmap narrower than
// one image gives one image, padded with transparent pixels), and appends them; in a
// masked list every pixel of colour `mask` is transparent. The list copies the pixels,
// so the bitmap may be deleted at once. Returns the index of the first image added, or
// -1 (bad handle or bitmap).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);

// The bitmap resource `id` of `instance` (a BMP or PNG file among the module's resources) as a
// new bitmap that the caller deletes with DeleteObject; nullptr when there is none or it
// cannot be decoded.
HBITMAP LoadBitmapW(HINSTANCE instance, int id);
