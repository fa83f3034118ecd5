#pragma once
// X11 properties that make the panel a dock: kept above other windows, never focused.
// Does nothing when the application does not run on X11.
class QWidget;

void MarkAsDock(QWidget* panel);
