#pragma once
// The tray icon's menu on the session bus, in the layout-and-events form that trays read
// from an item (com.canonical.dbusmenu): "Show/Hide", "Options", a separator and "Quit", as
// the X11 tray icon's menu.
#include <QDBusVirtualObject>
#include <QList>
#include <functional>

// What the tray icon and its menu do.
struct TrayCommands {
  std::function<void()> toggle;
  std::function<void()> options;
  std::function<void()> quit;
};

// The object path the item names as its Menu.
inline constexpr char kTrayMenuPath[] = "/MenuBar";

// The menu never changes, so its layout keeps revision 1.
class TrayMenuObject : public QDBusVirtualObject {
 public:
  explicit TrayMenuObject(const TrayCommands& commands);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Entry {
    int id;
    QString label;  // empty: a separator
    std::function<void()> command;
  };

  bool Known(int id) const;
  const Entry* FindEntry(int id) const;
  QVariantMap Properties(int id, const QStringList& wanted) const;
  void GetLayout(const QDBusMessage& message, const QDBusConnection& connection, int parent,
                 int depth, const QStringList& wanted) const;
  void Event(int id, const QString& eventId) const;

  QList<Entry> entries_;
};
