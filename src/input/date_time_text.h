#pragma once
// The date and time texts that Fn+D, Fn+H and Fn+T type: the built-in formats when the
// picture setting is empty, otherwise the picture expanded for the user's locale.
#include "common/wstring.h"
#include "platform/desktop/datetime.h"

// Formatted texts longer than this (the terminator included) are cut at a whole character.
constexpr int DATE_TIME_TEXT_UNITS = 64;

WString DateText(const SYSTEMTIME& time, const WString& picture);
WString TimeText(const SYSTEMTIME& time, const WString& picture);
// One picture holding date and time fields: expanded as a date picture, then the result as
// a time picture. The names the date pass writes ("March") are protected from the second.
WString DateTimeText(const SYSTEMTIME& time, const WString& picture);
