#pragma once
// Identifiers of the options dialog: templates, pages, controls, pictures and commands.
// Every control carries its identifier (see option_controls.h), so it can be found by page
// and identifier; 213 is used on both the Keyboard and the Fonts page.

// Templates.
constexpr int IDD_OPTIONS = 281;
constexpr int IDD_PAGE_FONTS = 282;
constexpr int IDD_PAGE_FORMAT = 283;
constexpr int IDD_PAGE_GESTURES = 284;
constexpr int IDD_PAGE_KEYBOARD = 285;
constexpr int IDD_PAGE_LANGUAGE = 287;

// Pictures.
constexpr int IDI_MODULE = 293;
constexpr int IDB_STROKE_ALT = 108;
constexpr int IDB_STROKE_CTRL = 109;
constexpr int IDB_STROKE_ENTER = 110;
constexpr int IDB_STROKE_BACKSPACE = 111;
constexpr int IDB_STROKE_SPACE = 112;
constexpr int IDB_STROKE_SHIFT = 113;

// Commands.
constexpr int IDC_CLOSE = 0;  // ends the dialog, storing nothing
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;  // labels and pictures without an identifier

// The dialog.
constexpr int IDC_TAB = 253;
constexpr int IDC_ABOUT_LINE1 = 279;
constexpr int IDC_ABOUT_LINE2 = 270;

// Tabs, in order.
enum OptionsPage { PAGE_KEYBOARD, PAGE_FONTS, PAGE_LANGUAGE, PAGE_GESTURES, PAGE_FORMAT };
constexpr int OPTIONS_PAGE_COUNT = 5;

// Keyboard page (285).
constexpr int IDC_KEYBOARD_LABEL = 276;
constexpr int IDC_KEYBOARD_LIST = 232;
constexpr int IDC_STARTUP = 269;
constexpr int IDC_FN_VISIBLE = 258;
constexpr int IDC_SHOW_SHIFT_CHARS = 222;
constexpr int IDC_SHOW_ALT_CHARS = 210;
constexpr int IDC_CAPS = 213;
constexpr int IDC_SKIN_LABEL = 278;
constexpr int IDC_SKIN_LIST = 235;
constexpr int IDC_HIRES = 249;
constexpr int IDC_CLEARTYPE = 214;
constexpr int IDC_KEY_SOUND = 264;
constexpr int IDC_KEY_REPEAT_SOUND = 265;
constexpr int IDC_DEBUG = 238;
constexpr int IDC_SIZE_LABEL = 290;
constexpr int IDC_SIZE_LIST = 291;

// Fonts page (282): size list and Bold box of each font.
constexpr int IDC_DEFAULT_FONT_SIZE = 227;
constexpr int IDC_DEFAULT_FONT_BOLD = 215;
constexpr int IDC_NUM_FONT_SIZE = 228;
constexpr int IDC_NUM_FONT_BOLD = 219;
constexpr int IDC_CALC_FONT_SIZE = 226;
constexpr int IDC_CALC_FONT_BOLD = 212;
constexpr int IDC_TXT_FONT_SIZE = 230;
constexpr int IDC_TXT_FONT_BOLD = 223;
constexpr int IDC_ALPHA_FONT_SIZE = 224;
constexpr int IDC_ALPHA_FONT_BOLD = 208;
constexpr int IDC_ALT_FONT_SIZE = 225;
constexpr int IDC_ALT_FONT_BOLD = 211;
constexpr int IDC_LABEL_FONT_SIZE = 229;
constexpr int IDC_LABEL_FONT_BOLD = 213;

// Language page (287).
constexpr int IDC_PRIMARY_LANGUAGE = 233;
constexpr int IDC_SECONDARY_LANGUAGE = 234;
constexpr int IDC_CUSTOM_ALT = 207;

// Gestures page (284).
constexpr int IDC_GEST_SHIFT = 257;
constexpr int IDC_GEST_ALT = 201;
constexpr int IDC_GEST_CTRL = 237;
constexpr int IDC_GEST_SPACE = 266;
constexpr int IDC_GEST_BACK = 202;
constexpr int IDC_GEST_ENTER = 248;
constexpr int IDC_SENSITIVITY_LABEL = 273;
constexpr int IDC_SENSITIVITY = 259;

// Format page (283).
constexpr int IDC_DATE_FORMAT = 239;
constexpr int IDC_TIME_FORMAT = 245;
constexpr int IDC_DATETIME_FORMAT = 246;

// Limits.
constexpr int FORMAT_TEXT_LIMIT = 48;  // characters that can be typed into a format field
constexpr int SENSITIVITY_MIN = 0;
constexpr int SENSITIVITY_MAX = 100;
constexpr int SENSITIVITY_TICK_STEP = 5;
constexpr int FONT_SIZE_FIRST = 6;
constexpr int FONT_SIZE_LAST = 30;
