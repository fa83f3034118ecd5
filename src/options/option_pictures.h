#pragma once
// The pictures compiled into the module for the dialog: the module icon and the stroke
// pictures of the Gestures page (ids in option_ids.h).
#include <QImage>

// The picture with resource id `id`, or a null image when there is none or it cannot be
// decoded.
QImage LoadOptionsPicture(int id);
