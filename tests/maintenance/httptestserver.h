#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update tests: answers each path with a fixed
// status and body, records what was asked, and can leave a request unanswered (a server that
// hangs), answer with bytes that are not HTTP at all, or trickle a body byte by byte.
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

class HttpTestServer : public QTcpServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool hang = false;      // never answer
        bool garbage = false;   // answer with the body alone, no HTTP status line
        int trickleMs = 0;      // > 0: the body one byte at a time, this far apart
        bool endless = false;   // a body without end (no length), sent as fast as it is read
    };

    HttpTestServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/update/").arg(serverPort()); }
    void set(const QString &path, const QByteArray &body, int status = 200) { routes[path] = Route{status, body}; }

    QHash<QString, Route> routes;     // by path ("/update/currentupdate.php")
    QList<QUrl> requests;             // path and query of each request, in order

private:
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QUrl url = QUrl::fromEncoded(line.value(1));
        requests << url;
        const auto it = routes.constFind(url.path());
        if (it != routes.constEnd() && it->hang) return;
        if (it != routes.constEnd() && it->garbage) {
            s->write(it->body);
            s->disconnectFromHost();
            return;
        }
        const int status = it == routes.constEnd() ? 404 : it->status;
        const QByteArray body = it == routes.constEnd() ? QByteArray("not found") : it->body;
        if (it != routes.constEnd() && it->endless) {
            // Refilled whenever the client has taken most of what was queued; ends when the
            // client goes.
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            const QByteArray chunk(256 * 1024, 'e');
            auto refill = [s, chunk] {
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 2 * chunk.size())
                    s->write(chunk);
            };
            connect(s, &QTcpSocket::bytesWritten, s, refill);
            refill();
            return;
        }
        if (it != routes.constEnd() && it->trickleMs > 0) {
            // A server that keeps the connection alive with a byte now and then; the timer goes
            // with the socket when the client gives up.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
            auto *timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, s, [s, body, sent, timer] {
                if (*sent >= body.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(body.mid((*sent)++, 1));
            });
            timer->start(it->trickleMs);
            return;
        }
        s->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
                 + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> m_buffers;
};
