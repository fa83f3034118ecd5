// The tray item on the session bus: the item object with its properties and activation, and
// its menu in the layout-and-events form the tray hosts read.
#include "host/wayland/status_notifier_item.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QtEndian>
#include <iostream>

namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemId[] = "tavorn";
constexpr char kNoTrayMessage[] =
    "siphost: no system tray; siphost --toggle, siphost --options and siphost --quit do what its "
    "menu does (the icon appears once a tray starts)\n";

// An icon as the bus carries it: width, height and ARGB32 pixels in network byte order.
struct TrayPixmap {
  int width = 0;
  int height = 0;
  QByteArray pixels;
};

struct TrayToolTip {
  QString iconName;
  QList<TrayPixmap> pixmaps;
  QString title;
  QString text;
};

// One menu entry with its children (each a variant holding a MenuLayout).
struct MenuLayout {
  int id = 0;
  QVariantMap properties;
  QVariantList children;
};

struct MenuItemProperties {
  int id = 0;
  QVariantMap properties;
};

struct MenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};

}  // namespace

Q_DECLARE_METATYPE(TrayPixmap)
Q_DECLARE_METATYPE(TrayToolTip)
Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const TrayPixmap& pixmap) {
  out.beginStructure();
  out << pixmap.width << pixmap.height << pixmap.pixels;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TrayPixmap& pixmap) {
  in.beginStructure();
  in >> pixmap.width >> pixmap.height >> pixmap.pixels;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const TrayToolTip& tip) {
  out.beginStructure();
  out << tip.iconName << tip.pixmaps << tip.title << tip.text;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TrayToolTip& tip) {
  in.beginStructure();
  in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout) {
  out.beginStructure();
  out << layout.id << layout.properties;
  out.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const QVariant& child : layout.children)
    out << QDBusVariant(child);
  out.endArray();
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& layout) {
  in.beginStructure();
  in >> layout.id >> layout.properties >> layout.children;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item) {
  out.beginStructure();
  out << item.id << item.properties;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item) {
  in.beginStructure();
  in >> item.id >> item.properties;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event) {
  out.beginStructure();
  out << event.id << event.eventId << event.data << event.timestamp;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event) {
  in.beginStructure();
  in >> event.id >> event.eventId >> event.data >> event.timestamp;
  in.endStructure();
  return in;
}

void RegisterBusTypes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  qDBusRegisterMetaType<TrayPixmap>();
  qDBusRegisterMetaType<QList<TrayPixmap>>();
  qDBusRegisterMetaType<TrayToolTip>();
  qDBusRegisterMetaType<MenuLayout>();
  qDBusRegisterMetaType<MenuItemProperties>();
  qDBusRegisterMetaType<QList<MenuItemProperties>>();
  qDBusRegisterMetaType<MenuEvent>();
  qDBusRegisterMetaType<QList<MenuEvent>>();
}

TrayPixmap ToTrayPixmap(const QImage& image) {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TrayPixmap pixmap{argb.width(), argb.height(), QByteArray()};
  pixmap.pixels.resize(qsizetype(argb.width()) * argb.height() * 4);
  auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      *out++ = qToBigEndian(row[x]);
  }
  return pixmap;
}

// The call's arguments, or false after replying with an error when they are not `signature`.
bool ArgumentsAre(const QDBusMessage& message, const QDBusConnection& connection,
                  const char* signature) {
  if (message.signature() == QLatin1String(signature))
    return true;
  connection.send(message.createErrorReply(
      QDBusError::InvalidArgs, QStringLiteral("expected arguments (%1)").arg(signature)));
  return false;
}

// Runs `command` from the event loop, once the reply is on its way.
void RunLater(const std::function<void()>& command) {
  if (command)
    QTimer::singleShot(0, command);
}

// Properties.Get and GetAll for `interface` from `all`; false for calls of other interfaces.
bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                      const QString& interface, const QVariantMap& all) {
  if (message.interface() != QLatin1String(kPropertiesInterface))
    return false;
  const QList<QVariant> args = message.arguments();
  if (message.member() == QLatin1String("GetAll")) {
    if (ArgumentsAre(message, connection, "s")) {
      connection.send(message.createReply(
          QVariant::fromValue(args[0].toString() == interface ? all : QVariantMap())));
    }
  } else if (message.member() == QLatin1String("Get")) {
    if (!ArgumentsAre(message, connection, "ss"))
      return true;
    auto found = all.find(args[1].toString());
    if (args[0].toString() != interface || found == all.end()) {
      connection.send(message.createErrorReply(QDBusError::UnknownProperty,
                                               QStringLiteral("no such property")));
    } else {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(found.value()))));
    }
  } else {
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                             QStringLiteral("the properties are read-only")));
  }
  return true;
}

void UnknownMethod(const QDBusMessage& message, const QDBusConnection& connection) {
  connection.send(
      message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
}

}  // namespace

// The item: its properties, and what a click on it does.
class StatusItemObject : public QDBusVirtualObject {
 public:
  StatusItemObject(const QImage& icon, const QString& title, const TrayCommands& commands)
      : commands_(commands) {
    const QList<TrayPixmap> pixmaps{ToTrayPixmap(icon)};
    properties_ = {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), QString::fromLatin1(kItemId)},
        {QStringLiteral("Title"), title},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<TrayPixmap>())},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<TrayPixmap>())},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("ToolTip"),
         QVariant::fromValue(TrayToolTip{QString(), pixmaps, title, QString()})},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"),
         QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kMenuPath)))},
    };
  }

  QString introspect(const QString& path) const override {
    if (path != QLatin1String(kItemPath))
      return QString();
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/>"
        "<signal name=\"NewAttentionIcon\"/><signal name=\"NewOverlayIcon\"/>"
        "<signal name=\"NewToolTip\"/>"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (AnswerProperties(message, connection, QString::fromLatin1(kItemInterface), properties_))
      return true;
    if (message.interface() != QLatin1String(kItemInterface) && !message.interface().isEmpty())
      return false;
    const QString member = message.member();
    if (member == QLatin1String("Scroll")) {
      if (ArgumentsAre(message, connection, "is"))
        connection.send(message.createReply());
      return true;
    }
    if (member != QLatin1String("Activate") && member != QLatin1String("SecondaryActivate") &&
        member != QLatin1String("ContextMenu")) {
      UnknownMethod(message, connection);
      return true;
    }
    if (!ArgumentsAre(message, connection, "ii"))
      return true;
    connection.send(message.createReply());
    // A click shows or hides the panel as on X11; a middle click does nothing there either.
    // A tray that asks the item for its menu instead of reading it gets the options, the
    // menu's one entry that a click does not reach.
    if (member == QLatin1String("Activate"))
      RunLater(commands_.toggle);
    else if (member == QLatin1String("ContextMenu"))
      RunLater(commands_.options);
    return true;
  }

 private:
  TrayCommands commands_;
  QVariantMap properties_;
};

// The menu: "Show/Hide", "Options", a separator and "Quit", as on X11. It never changes,
// so its layout keeps revision 1.
class TrayMenuObject : public QDBusVirtualObject {
 public:
  explicit TrayMenuObject(const TrayCommands& commands) {
    entries_ = {
        {1, QStringLiteral("Show/Hide"), commands.toggle},
        {2, QStringLiteral("Options"), commands.options},
        {3, QString(), nullptr},  // the separator
        {4, QStringLiteral("Quit"), commands.quit},
    };
  }

  QString introspect(const QString& path) const override {
    if (path != QLatin1String(kMenuPath))
      return QString();
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg name=\"parentId\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"recursionDepth\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"revision\" type=\"u\" direction=\"out\"/>"
        "<arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"properties\" type=\"a(ia{sv})\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"eventId\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"data\" type=\"v\" direction=\"in\"/>"
        "<arg name=\"timestamp\" type=\"u\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg name=\"events\" type=\"a(isvu)\" direction=\"in\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/></method>"
        "<method name=\"AboutToShow\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"needUpdate\" type=\"b\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"updatesNeeded\" type=\"ai\" direction=\"out\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\">"
        "<arg name=\"updatedProps\" type=\"a(ia{sv})\"/>"
        "<arg name=\"removedProps\" type=\"a(ias)\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg name=\"revision\" type=\"u\"/>"
        "<arg name=\"parent\" type=\"i\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg name=\"id\" type=\"i\"/>"
        "<arg name=\"timestamp\" type=\"u\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QVariantMap menuProperties{
        {QStringLiteral("Version"), uint(3)},
        {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
        {QStringLiteral("Status"), QStringLiteral("normal")},
        {QStringLiteral("IconThemePath"), QStringList()},
    };
    if (AnswerProperties(message, connection, QString::fromLatin1(kMenuInterface),
                         menuProperties)) {
      return true;
    }
    if (message.interface() != QLatin1String(kMenuInterface) && !message.interface().isEmpty())
      return false;
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    if (member == QLatin1String("GetLayout")) {
      if (ArgumentsAre(message, connection, "iias"))
        GetLayout(message, connection, args[0].toInt(), args[1].toInt(), args[2].toStringList());
    } else if (member == QLatin1String("GetGroupProperties")) {
      if (ArgumentsAre(message, connection, "aias")) {
        QList<MenuItemProperties> found;
        for (int id : qdbus_cast<QList<int>>(args[0])) {
          if (Known(id))
            found.append({id, Properties(id, args[1].toStringList())});
        }
        connection.send(message.createReply(QVariant::fromValue(found)));
      }
    } else if (member == QLatin1String("GetProperty")) {
      if (ArgumentsAre(message, connection, "is")) {
        QVariantMap all = Properties(args[0].toInt(), {});
        auto found = all.find(args[1].toString());
        if (!Known(args[0].toInt()) || found == all.end()) {
          connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("no such entry or property")));
        } else {
          connection.send(message.createReply(QVariant::fromValue(QDBusVariant(found.value()))));
        }
      }
    } else if (member == QLatin1String("Event")) {
      if (ArgumentsAre(message, connection, "isvu")) {
        connection.send(message.createReply());
        Event(args[0].toInt(), args[1].toString());
      }
    } else if (member == QLatin1String("EventGroup")) {
      if (ArgumentsAre(message, connection, "a(isvu)")) {
        QList<int> unknown;
        for (const MenuEvent& event : qdbus_cast<QList<MenuEvent>>(args[0])) {
          if (Known(event.id))
            Event(event.id, event.eventId);
          else
            unknown.append(event.id);
        }
        connection.send(message.createReply(QVariant::fromValue(unknown)));
      }
    } else if (member == QLatin1String("AboutToShow")) {
      if (ArgumentsAre(message, connection, "i"))
        connection.send(message.createReply(false));
    } else if (member == QLatin1String("AboutToShowGroup")) {
      if (ArgumentsAre(message, connection, "ai")) {
        QList<int> unknown;
        for (int id : qdbus_cast<QList<int>>(args[0])) {
          if (!Known(id))
            unknown.append(id);
        }
        connection.send(message.createReply(
            QList<QVariant>{QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)}));
      }
    } else {
      UnknownMethod(message, connection);
    }
    return true;
  }

 private:
  struct Entry {
    int id;
    QString label;  // empty: a separator
    std::function<void()> command;
  };

  // 0 is the menu itself.
  bool Known(int id) const { return id == 0 || FindEntry(id) != nullptr; }

  const Entry* FindEntry(int id) const {
    for (const Entry& entry : entries_) {
      if (entry.id == id)
        return &entry;
    }
    return nullptr;
  }

  // The entry's properties, or only the `wanted` ones.
  QVariantMap Properties(int id, const QStringList& wanted) const {
    QVariantMap all;
    if (id == 0) {
      all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const Entry* entry = FindEntry(id)) {
      if (entry->label.isEmpty())
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
      else
        all.insert(QStringLiteral("label"), entry->label);
      all.insert(QStringLiteral("enabled"), true);
      all.insert(QStringLiteral("visible"), true);
    }
    if (wanted.isEmpty())
      return all;
    QVariantMap some;
    for (const QString& name : wanted) {
      if (all.contains(name))
        some.insert(name, all.value(name));
    }
    return some;
  }

  void GetLayout(const QDBusMessage& message, const QDBusConnection& connection, int parent,
                 int depth, const QStringList& wanted) const {
    if (!Known(parent)) {
      connection.send(
          message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such entry")));
      return;
    }
    MenuLayout layout{parent, Properties(parent, wanted), {}};
    if (parent == 0 && depth != 0) {
      for (const Entry& entry : entries_)
        layout.children.append(
            QVariant::fromValue(MenuLayout{entry.id, Properties(entry.id, wanted), {}}));
    }
    connection.send(message.createReply(QList<QVariant>{uint(1), QVariant::fromValue(layout)}));
  }

  void Event(int id, const QString& eventId) const {
    const Entry* entry = FindEntry(id);
    if (entry != nullptr && eventId == QLatin1String("clicked"))
      RunLater(entry->command);
  }

  QList<Entry> entries_;
};

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Start(const QImage& icon,
                                                              const QString& title,
                                                              TrayCommands commands,
                                                              std::string* error) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    *error = "no session bus for the tray icon (" + bus.lastError().message().toStdString() + ")";
    return nullptr;
  }
  RegisterBusTypes();
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem);
  item->service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(getpid());
  item->item_ = std::make_unique<StatusItemObject>(icon, title, commands);
  item->menu_ = std::make_unique<TrayMenuObject>(commands);
  if (!bus.registerVirtualObject(QString::fromLatin1(kItemPath), item->item_.get()) ||
      !bus.registerVirtualObject(QString::fromLatin1(kMenuPath), item->menu_.get()) ||
      !bus.registerService(item->service_)) {
    *error = "cannot put the tray icon on the session bus (" +
             bus.lastError().message().toStdString() + ")";
    bus.unregisterObject(QString::fromLatin1(kItemPath));
    bus.unregisterObject(QString::fromLatin1(kMenuPath));
    return nullptr;
  }
  // A watcher that starts (or starts again) later hears of the item too.
  item->watcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kWatcherService), bus,
                                                         QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(item->watcher_.get(), &QDBusServiceWatcher::serviceRegistered,
                   [raw = item.get()] { raw->RegisterWithWatcher(); });
  if (bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService)))
    item->RegisterWithWatcher();
  else
    std::cerr << kNoTrayMessage;
  return item;
}

StatusNotifierItem::~StatusNotifierItem() {
  watcher_.reset();
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(service_);
  bus.unregisterObject(QString::fromLatin1(kItemPath));
  bus.unregisterObject(QString::fromLatin1(kMenuPath));
}

void StatusNotifierItem::RegisterWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
      QString::fromLatin1(kWatcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
  call << service_;
  auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(pending, &QDBusPendingCallWatcher::finished, [pending] {
    if (pending->isError()) {
      std::cerr << "siphost: the tray did not take the icon: "
                << pending->error().message().toStdString() << '\n';
    }
    pending->deleteLater();
  });
}
