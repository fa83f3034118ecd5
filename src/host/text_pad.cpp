// Editing the text pad from the input method's keys, characters and texts.
#include "host/text_pad.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/desktop/clipboard.h"

// Acts as the focused application: a plain text editor changed by the virtual keys, characters and
// texts handed to it. VirtualKey keeps the Shift, Ctrl and Alt state and sends other presses to
// Shortcut or EditKey, while Character sends control characters to EditKey and inserts the rest.
// Each edit works on a copy of the editor's cursor, so a moved cursor has to be set back.
TextPad::TextPad() : editor_(std::make_unique<QPlainTextEdit>()) {
  editor_->setWindowTitle(QStringLiteral("Tavorn text pad"));
  editor_->resize(480, 320);
  // Nothing undoes the pad's edits: every insertion would otherwise stay in the document's
  // undo stack for the life of the session.
  editor_->setUndoRedoEnabled(false);
}

TextPad::~TextPad() = default;

void TextPad::Show() {
  editor_->show();
  editor_->activateWindow();
}

void TextPad::ShowOver(int x, int y, int width, int height) {
  editor_->setGeometry(x, y, width, height);
  Show();
}

QString TextPad::Text() const {
  return editor_->toPlainText();
}

void TextPad::Insert(const QString& text) {
  // Inserting replaces the selection, if there is one.
  editor_->textCursor().insertText(text);
}

void TextPad::Copy(bool cut) {
  QTextCursor cursor = editor_->textCursor();
  // Without a selection the clipboard keeps its old text.
  if (!cursor.hasSelection())
    return;
  // QTextCursor marks paragraph ends with U+2029; the clipboard carries line feeds.
  QString text = cursor.selectedText().replace(QChar(0x2029), QChar('\n'));
  platform::WriteClipboardText(
      std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
  if (cut) {
    cursor.removeSelectedText();
    editor_->setTextCursor(cursor);
  }
}

void TextPad::Paste() {
  if (!OpenClipboard(nullptr))
    return;
  // The text belongs to the clipboard, so it is copied into a QString before CloseClipboard.
  const WCHAR* text = GetClipboardData(CF_UNICODETEXT);
  if (text != nullptr) {
    QString pasted = QString::fromUtf16(text);
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Insert(pasted);
  }
  CloseClipboard();
}

// The codes are the letters A, C, V and X: select all, copy, paste and cut. Other keys under Ctrl
// do nothing.
void TextPad::Shortcut(BYTE vk) {
  switch (vk) {
    case 0x41:
      editor_->selectAll();
      break;
    case 0x43:
      Copy(false);
      break;
    case 0x56:
      Paste();
      break;
    case 0x58:
      Copy(true);
      break;
    default:
      break;
  }
}

void TextPad::EditKey(BYTE vk) {
  QTextCursor cursor = editor_->textCursor();
  // With Shift down the anchor stays, so movements extend the selection.
  auto mode = shift_ ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  switch (vk) {
    case 0x08:
      cursor.deletePreviousChar();
      break;
    case 0x2E:
      cursor.deleteChar();
      break;
    case 0x0D:
      cursor.insertText(QStringLiteral("\n"));
      break;
    case 0x09:
      cursor.insertText(QStringLiteral("\t"));
      break;
    case 0x20:
      cursor.insertText(QStringLiteral(" "));
      break;
    case 0x25:
      cursor.movePosition(QTextCursor::Left, mode);
      break;
    case 0x27:
      cursor.movePosition(QTextCursor::Right, mode);
      break;
    case 0x26:
      cursor.movePosition(QTextCursor::Up, mode);
      break;
    case 0x28:
      cursor.movePosition(QTextCursor::Down, mode);
      break;
    case 0x24:
      cursor.movePosition(QTextCursor::StartOfLine, mode);
      break;
    case 0x23:
      cursor.movePosition(QTextCursor::EndOfLine, mode);
      break;
    default:
      // A letter or digit key sent as a key: what a plain keyboard types with it.
      if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) {
        QChar c(vk);
        // Key 0x41 types "a", or "A" with Shift; digits lie below 0x41 and stay as they are.
        cursor.insertText(shift_ || vk < 0x41 ? QString(c) : QString(c.toLower()));
      }
      break;
  }
  // Without this the caret would stay where it was after a movement.
  editor_->setTextCursor(cursor);
}

void TextPad::VirtualKey(BYTE vk, bool down) {
  switch (vk) {
    case 0x10:
    case 0xA0:
    case 0xA1:
      shift_ = down;
      return;
    case 0x11:
    case 0xA2:
    case 0xA3:
      ctrl_ = down;
      return;
    case 0x12:
    case 0xA4:
    case 0xA5:
      alt_ = down;
      return;
    default:
      break;
  }
  // Releases matter only for the modifiers above; with Alt down other keys are dropped.
  if (!down || alt_)
    return;
  if (ctrl_) {
    Shortcut(vk);
  } else {
    EditKey(vk);
  }
}

void TextPad::Character(UINT vk, UINT keyFlags, char16_t ch) {
  // A character is inserted on its key-down event only, so the matching key-up does not type it
  // twice.
  if ((keyFlags & kKeyStateDown) == 0)
    return;
  switch (ch) {
    case 0:
      // No character came with the key, so the key itself is carried out, as for arrows.
      EditKey(BYTE(vk));
      return;
    case u'\r':
    case u'\n':
      EditKey(0x0D);
      return;
    case u'\b':
      EditKey(0x08);
      return;
    case u'\t':
      EditKey(0x09);
      return;
    case 0x1B:
      return;
    default:
      Insert(QString(QChar(ch)));
      return;
  }
}

void TextPad::Text(const std::u16string& text) {
  // The length is passed, so the text needs no terminating zero.
  QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
  s.replace(QChar('\r'), QChar('\n'));
  Insert(s);
}
