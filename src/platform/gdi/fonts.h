#pragma once
// The faces the keyboard and its dialogs are drawn in.

namespace platform {

// Makes the "Tahoma" faces (regular and bold) of the free metric-compatible font that
// fonts-wine installs known to the process's text drawing, when they are installed and
// not yet known; creates the GUI application that fonts need when there is none. Only the
// first call does the work. Text drawing (CreateFontIndirectW) calls it itself; code that
// builds its own fonts, such as the options dialog, calls it before choosing a face.
void EnsureKeyboardFonts();

// Starts EnsureKeyboardFonts' work, and measuring the keyboard's regular and bold faces, on
// a thread of its own while the caller goes on starting (after the GUI application is made;
// nothing without one or once the fonts are known). The first text drawing waits for it;
// FinishKeyboardFontsAhead does too and must be called before the application object goes.
void PrepareKeyboardFontsAhead();
void FinishKeyboardFontsAhead();

}  // namespace platform
