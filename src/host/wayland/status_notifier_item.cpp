// The tray item on the session bus: its properties, what a click on it does, and its
// registration with the tray's watcher.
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
#include <QDBusVirtualObject>
#include <QtEndian>
#include <cstdio>

#include "host/wayland/bus_object.h"

namespace {

// Puts an icon on the session bus for the desktop's tray to read, and turns clicks on it into
// commands. Start registers two virtual objects, the item and its menu, claims a bus name made
// from the process id and announces that name to the watcher. After that the tray drives
// everything: property reads are answered from a map filled at construction, and method calls are
// answered first and then run through RunLater. The bus holds raw pointers to both objects, so the
// destructor unregisters them before they are freed.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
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

}  // namespace

// The macro specialises a Qt template and must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(TrayPixmap)
Q_DECLARE_METATYPE(TrayToolTip)

namespace {

// Field order is the wire format: two ints and a byte array give the D-Bus signature (iiay), which
// introspect declares for each pixmap. Reordering the fields here would break trays that read it.
QDBusArgument& operator<<(QDBusArgument& out, const TrayPixmap& pixmap) {
  out.beginStructure();
  out << pixmap.width << pixmap.height << pixmap.pixels;
  out.endStructure();
  return out;
}

// qDBusRegisterMetaType needs both stream directions, so the reading operator exists although the
// item only sends pixmaps.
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

// Must run before a property holding one of these types is sent, since QtDBus cannot marshal a
// type it has no registration for. The flag makes later calls return at once.
void RegisterBusTypes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  qDBusRegisterMetaType<TrayPixmap>();
  qDBusRegisterMetaType<QList<TrayPixmap>>();
  qDBusRegisterMetaType<TrayToolTip>();
}

// Copies the image as big-endian words, so the pixel 0xFF102030 becomes the bytes FF 10 20 30 on
// any host. A 22 by 22 icon takes 22 * 22 * 4 = 1936 bytes. A null image has zero width and height
// and yields an empty pixmap.
TrayPixmap ToTrayPixmap(const QImage& image) {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TrayPixmap pixmap{argb.width(), argb.height(), QByteArray()};
  pixmap.pixels.resize(qsizetype(argb.width()) * argb.height() * 4);
  auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
  for (int y = 0; y < argb.height(); ++y) {
    // Each row is fetched through constScanLine, which neither assumes that rows lie back to back
    // nor detaches the image.
    const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      *out++ = qToBigEndian(row[x]);
  }
  return pixmap;
}

}  // namespace

// The item: its properties, and what a click on it does.
class StatusItemObject : public QDBusVirtualObject {
 public:
  StatusItemObject(const QImage& icon, const QString& title, const TrayCommands& commands)
      : commands_(commands) {
    const QList<TrayPixmap> pixmaps{ToTrayPixmap(icon)};
    // The value types must agree with the signatures in introspect: WindowId is an int for i,
    // ItemIsMenu a bool for b, Menu an object path for o. The icon names stay empty because the
    // icon travels as pixels.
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
         QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kTrayMenuPath)))},
    };
  }

  // Any path but the item's own gets an empty string. The text is kept by hand, so a property
  // added to properties_ or a method added to handleMessage needs its entry here too.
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

  // Tries property access first, then the item's methods. Returning true means the message was
  // dealt with, error replies included; false leaves it to QtDBus, which answers with an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (AnswerProperties(message, connection, QString::fromLatin1(kItemInterface), properties_))
      return true;
    // D-Bus allows a call without an interface, so an empty one is taken as meant for this item.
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
      AnswerUnknownMethod(message, connection);
      return true;
    }
    if (!ArgumentsAre(message, connection, "ii"))
      return true;
    // The reply goes out before the command is handed to RunLater, so the tray does not wait for
    // the panel or the options.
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
  // Process 4321 gets org.kde.StatusNotifierItem-4321-1, which keeps two hosts on one bus apart.
  item->service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(getpid());
  item->item_ = std::make_unique<StatusItemObject>(icon, title, commands);
  item->menu_ = std::make_unique<TrayMenuObject>(commands);
  // Both objects go up before the name is claimed, so whoever sees the name can already read the
  // item and its menu. The chain stops at the first failure.
  if (!bus.registerVirtualObject(QString::fromLatin1(kItemPath), item->item_.get()) ||
      !bus.registerVirtualObject(QString::fromLatin1(kTrayMenuPath), item->menu_.get()) ||
      !bus.registerService(item->service_)) {
    *error = "cannot put the tray icon on the session bus (" +
             bus.lastError().message().toStdString() + ")";
    bus.unregisterObject(QString::fromLatin1(kItemPath));
    bus.unregisterObject(QString::fromLatin1(kTrayMenuPath));
    return nullptr;
  }
  // A watcher that starts (or starts again) later hears of the item too.
  item->watcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kWatcherService), bus,
                                                         QDBusServiceWatcher::WatchForRegistration);
  // Connected before the check below, so a watcher that appears in between is not missed. The raw
  // pointer stays good because the item owns watcher_ and destroys it first.
  QObject::connect(item->watcher_.get(), &QDBusServiceWatcher::serviceRegistered,
                   [raw = item.get()] { raw->RegisterWithWatcher(); });
  if (bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService)))
    item->RegisterWithWatcher();
  else
    std::fputs(kNoTrayMessage, stderr);
  return item;
}

// Drops watcher_ first so that no late signal calls back into a dying item, then takes the name
// and both paths off the bus while item_ and menu_ still exist.
StatusNotifierItem::~StatusNotifierItem() {
  watcher_.reset();
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(service_);
  bus.unregisterObject(QString::fromLatin1(kItemPath));
  bus.unregisterObject(QString::fromLatin1(kTrayMenuPath));
}

// Sends the call without waiting, so a slow tray does not block the host. It runs from Start and
// again whenever a watcher registers its name.
void StatusNotifierItem::RegisterWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
      QString::fromLatin1(kWatcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
  call << service_;
  auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  // The lambda captures only the pending call, so the reply may arrive after the item is gone. The
  // call watcher has no parent and frees itself here through deleteLater.
  QObject::connect(pending, &QDBusPendingCallWatcher::finished, [pending] {
    if (pending->isError()) {
      std::fprintf(stderr, "siphost: the tray did not take the icon: %s\n",
                   pending->error().message().toStdString().c_str());
    }
    pending->deleteLater();
  });
}
