#pragma once
// The text pad: a plain text editor window that stands as the focused application for
// demos and scripted sessions, and the sink that edits it.
#include <QString>
#include <memory>

#include "host/delivery_sink.h"

class QPlainTextEdit;

class TextPad final : public DeliverySink {
 public:
  // Copies and pastes go through the platform clipboard: the desktop's, or the host's own
  // in a scripted session.
  TextPad();
  ~TextPad() override;

  void Show() override;
  // Shows the pad over `area` of the screen (x, y, width, height).
  void ShowOver(int x, int y, int width, int height);
  QString Text() const;

  void VirtualKey(BYTE vk, bool down) override;
  void Character(UINT vk, UINT keyFlags, char16_t ch) override;
  void Text(const std::u16string& text) override;

 private:
  void EditKey(BYTE vk);
  void Shortcut(BYTE vk);
  void Insert(const QString& text);
  void Copy(bool cut);
  void Paste();

  std::unique_ptr<QPlainTextEdit> editor_;
  bool shift_ = false;
  bool ctrl_ = false;
  bool alt_ = false;
};
