#pragma once
// Keeps the screen band under the docked panel reserved while the panel is shown: set when
// it appears, moved when it changes size or place, given back when it hides.
class QWidget;
struct _XDisplay;

void KeepPanelBandReserved(QWidget* panel, _XDisplay* display);
