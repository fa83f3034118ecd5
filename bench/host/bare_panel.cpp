// The floor a Qt panel starts from, for the start-up measure: a frameless window at the
// bottom of the screen, the size of the VGA keyboard, that paints a grid of keys with a
// letter on each (so it pays for the font stack as a keyboard must) and reports its first
// paint the way `siphost --report-first-paint` does.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class BarePanel final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(214, 211, 206));
    const int keyWidth = width() / 15, keyHeight = height() / 5;
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 15; ++col) {
        QRect key(col * keyWidth + 1, row * keyHeight + 1, keyWidth - 3, keyHeight - 3);
        p.drawRect(key);
        p.drawText(key, Qt::AlignCenter, QString(QChar('A' + (row * 15 + col) % 26)));
      }
    }
    if (reported_)
      return;
    reported_ = true;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first-paint %lld\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BarePanel panel;
  panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
  panel.setAttribute(Qt::WA_ShowWithoutActivating);
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  panel.setGeometry(0, screen.height() - 186, screen.width(), 186);
  panel.show();
  return QApplication::exec();
}
