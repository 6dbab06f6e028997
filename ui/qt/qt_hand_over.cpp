// The hand-over over a local socket named by the key.
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "ui/controls.h"
#include "ui/hand_over.h"
#include "ui/qt/qt_native.h"

namespace velmora {

namespace {
// Milliseconds that askWindowForward waits for the connection and then again for the answer, so a
// server that never replies costs up to twice this.
constexpr int kAnswerMs = 2000;
}

struct WindowHandOver::Native {
    QLocalServer server;
};

// The server lives in native_ and listens only as long as this object exists.
WindowHandOver::WindowHandOver(TForm& form, const std::string& key) : native_(std::make_unique<Native>()) {
    const QString name = QString::fromStdString(key);
    // A socket left by a window that was killed stands in the way.
    QLocalServer::removeServer(name);
    // Only the same user's processes may connect.
    native_->server.setSocketOptions(QLocalServer::UserAccessOption);
    native_->server.listen(name);
    // The lambda captures this and form, so both must outlive the server. Each pending connection
    // gets "here\n" and is dropped, and then the form is restored and brought to the front.
    QObject::connect(&native_->server, &QLocalServer::newConnection, [this, &form] {
        while (QLocalSocket* asked = native_->server.nextPendingConnection()) {
            asked->write("here\n");
            asked->flush();
            asked->disconnectFromServer();
            // The socket frees itself once its disconnect completes.
            QObject::connect(asked, &QLocalSocket::disconnected, asked, &QObject::deleteLater);
            form.restore();
            QWidget* window = form.native().widget.get();
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
}

WindowHandOver::~WindowHandOver() = default;

// Returns true only when a listener answered with "here" in time. False means there is no
// listener, or it stayed silent.
bool askWindowForward(const std::string& key) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(key));
    if (!socket.waitForConnected(kAnswerMs)) return false;
    return socket.waitForReadyRead(kAnswerMs) && socket.readAll().startsWith("here");
}

}  // namespace velmora
