// Answers shared by the objects on the session bus.
#include "host/wayland/bus_object.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

namespace {

// Gives the bus objects their common replies, each sent at once on the connection passed in. The
// return values tell the caller whether the call is finished: false from ArgumentsAre and true
// from AnswerProperties both mean that a reply has gone out, so no second one may follow.
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

}  // namespace

bool ArgumentsAre(const QDBusMessage& message, const QDBusConnection& connection,
                  const char* signature) {
  // The whole signature must match, so "s" refuses "ss"; the callers below index the arguments
  // only after this.
  if (message.signature() == QLatin1String(signature))
    return true;
  connection.send(message.createErrorReply(
      QDBusError::InvalidArgs, QStringLiteral("expected arguments (%1)").arg(signature)));
  return false;
}

void RunLater(const std::function<void()>& command) {
  // An empty command is dropped. The timer holds its own copy, so the caller's may go away first.
  if (command)
    QTimer::singleShot(0, command);
}

bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                      const QString& interface, const QVariantMap& all) {
  if (message.interface() != QLatin1String(kPropertiesInterface))
    return false;
  const QList<QVariant> args = message.arguments();
  if (message.member() == QLatin1String("GetAll")) {
    if (ArgumentsAre(message, connection, "s")) {
      // Another interface name gets an empty map here, whereas Get answers it with an error.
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
      // Get's reply is typed as a variant, hence the QDBusVariant wrapper around the value.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(found.value()))));
    }
  } else {
    // Set lands here, as does any other member of the interface.
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                             QStringLiteral("the properties are read-only")));
  }
  return true;
}

void AnswerUnknownMethod(const QDBusMessage& message, const QDBusConnection& connection) {
  connection.send(
      message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
}
