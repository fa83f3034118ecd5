// The tray icon's menu: its layout, the properties of its entries and their clicks.
#include "host/wayland/tray_menu.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "host/wayland/bus_object.h"

namespace {

// Serves a fixed menu to the tray over com.canonical.dbusmenu. The constructor fills entries_
// once, and later calls are answered from that list without changing it. handleMessage checks a
// call's argument signature before reading the arguments, then builds the reply with the help of
// Known, FindEntry and Properties; GetLayout gives the tree, and Event turns a click into the
// entry's command through RunLater. Id 0 stands for the menu itself, which has properties but no
// entry.
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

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

// One element of EventGroup's a(isvu) argument. Only id and eventId are acted on; data and
// timestamp are there so that the structure parses.
struct MenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};

}  // namespace

Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

// Writes (ia{sv}av). A D-Bus signature cannot refer to itself, so each child travels inside a
// variant, and an entry without children still writes an empty array.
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

// Runs from the TrayMenuObject constructor, before the object can be put on the bus, since QtDBus
// needs these types registered to marshal replies and to read EventGroup's list.
void RegisterMenuTypes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  qDBusRegisterMetaType<MenuLayout>();
  qDBusRegisterMetaType<MenuItemProperties>();
  qDBusRegisterMetaType<QList<MenuItemProperties>>();
  qDBusRegisterMetaType<MenuEvent>();
  qDBusRegisterMetaType<QList<MenuEvent>>();
}

}  // namespace

TrayMenuObject::TrayMenuObject(const TrayCommands& commands) {
  RegisterMenuTypes();
  // Ids start at 1 because 0 is the menu itself. They are what trays send back in Event, so each
  // must be unique; FindEntry returns the first match.
  entries_ = {
      {1, QStringLiteral("Show/Hide"), commands.toggle},
      {2, QStringLiteral("Options"), commands.options},
      {3, QString(), nullptr},  // the separator
      {4, QStringLiteral("Quit"), commands.quit},
  };
}

// Answers for kTrayMenuPath only. The argument types here must match the signatures that
// handleMessage passes to ArgumentsAre.
QString TrayMenuObject::introspect(const QString& path) const {
  if (path != QLatin1String(kTrayMenuPath))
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

// Answers property access first, then picks the method by name. Arguments are read only after
// ArgumentsAre has accepted the signature, so args[0] to args[2] exist where they are used. False
// is returned only for a foreign interface.
bool TrayMenuObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  const QVariantMap menuProperties{
      {QStringLiteral("Version"), uint(3)},
      {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
      {QStringLiteral("Status"), QStringLiteral("normal")},
      {QStringLiteral("IconThemePath"), QStringList()},
  };
  if (AnswerProperties(message, connection, QString::fromLatin1(kMenuInterface), menuProperties)) {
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
        // Unknown ids are left out of the reply: asking for 2 and 9 returns entry 2 alone.
        if (Known(id))
          found.append({id, Properties(id, args[1].toStringList())});
      }
      connection.send(message.createReply(QVariant::fromValue(found)));
    }
  } else if (member == QLatin1String("GetProperty")) {
    if (ArgumentsAre(message, connection, "is")) {
      // The empty list asks Properties for everything. An unknown id gives an empty map, so the
      // lookup finds nothing and the error reply follows.
      QVariantMap all = Properties(args[0].toInt(), {});
      auto found = all.find(args[1].toString());
      if (!Known(args[0].toInt()) || found == all.end()) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("no such entry or property")));
      } else {
        // The method declares one v result, so the value goes out wrapped in QDBusVariant rather
        // than as its bare type.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(found.value()))));
      }
    }
  } else if (member == QLatin1String("Event")) {
    if (ArgumentsAre(message, connection, "isvu")) {
      // Replied to before the event is acted on, so the tray is not kept waiting. An unknown id
      // gets the same empty reply, as Event ignores it.
      connection.send(message.createReply());
      Event(args[0].toInt(), args[1].toString());
    }
  } else if (member == QLatin1String("EventGroup")) {
    if (ArgumentsAre(message, connection, "a(isvu)")) {
      QList<int> unknown;
      // Known ids are acted on even when others in the group are not: clicks on 4 and 9 run Quit
      // and return a list holding 9. Id 0 counts as known but has no command.
      for (const MenuEvent& event : qdbus_cast<QList<MenuEvent>>(args[0])) {
        if (Known(event.id))
          Event(event.id, event.eventId);
        else
          unknown.append(event.id);
      }
      connection.send(message.createReply(QVariant::fromValue(unknown)));
    }
  } else if (member == QLatin1String("AboutToShow")) {
    // False tells the tray that its copy of the layout is still current, which holds because
    // entries_ stays as the constructor filled it.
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
    AnswerUnknownMethod(message, connection);
  }
  return true;
}

// 0 is the menu itself.
bool TrayMenuObject::Known(int id) const {
  return id == 0 || FindEntry(id) != nullptr;
}

// The pointer leads into entries_ and stays valid because the list is not modified after
// construction. The result is nullptr for 0 and for unknown ids.
const TrayMenuObject::Entry* TrayMenuObject::FindEntry(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.id == id)
      return &entry;
  }
  return nullptr;
}

// The entry's properties, or only the `wanted` ones.
QVariantMap TrayMenuObject::Properties(int id, const QStringList& wanted) const {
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
  // An empty wanted list means all. Names the entry lacks are skipped: label and icon-name asked
  // of entry 2 give only its label, Options.
  if (wanted.isEmpty())
    return all;
  QVariantMap some;
  for (const QString& name : wanted) {
    if (all.contains(name))
      some.insert(name, all.value(name));
  }
  return some;
}

// Entries have no children of their own, so the tree is one level deep: parent 0 can list the
// entries, while parent 2 gives that entry alone. An unknown parent gets an error reply.
void TrayMenuObject::GetLayout(const QDBusMessage& message, const QDBusConnection& connection,
                               int parent, int depth, const QStringList& wanted) const {
  if (!Known(parent)) {
    connection.send(
        message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such entry")));
    return;
  }
  MenuLayout layout{parent, Properties(parent, wanted), {}};
  // Depth 0 asks for the menu without its entries; any other value, -1 included, gives them all.
  if (parent == 0 && depth != 0) {
    for (const Entry& entry : entries_)
      layout.children.append(
          QVariant::fromValue(MenuLayout{entry.id, Properties(entry.id, wanted), {}}));
  }
  connection.send(message.createReply(QList<QVariant>{uint(1), QVariant::fromValue(layout)}));
}

// Only clicked runs a command; other events, and ids without an entry such as 0, are ignored.
void TrayMenuObject::Event(int id, const QString& eventId) const {
  const Entry* entry = FindEntry(id);
  if (entry != nullptr && eventId == QLatin1String("clicked"))
    RunLater(entry->command);
}
