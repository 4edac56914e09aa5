// A drag source as a file manager is one: a small window that starts a QDrag
// with the file URLs of its arguments when the mouse is pressed and moved on
// it. It offers copy and move and proposes a move, so that a target has to
// choose copy itself. It reports on standard output, one line each:
//   ready              the window is shown at its place (top left, 160x120)
//   exec <action>      QDrag::exec returned the action the target accepted
//   finished           the target ended the drop (X11: XdndFinished), after
//                      which the drag object is released
// It stays alive until the drop is finished, because the target fetches the
// URLs from it while its drop event runs, and then quits.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void report(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Ziehquelle"));
        setGeometry(0, 0, 160, 120);
    }

protected:
    void showEvent(QShowEvent *) override
    {
        QTimer::singleShot(200, this, [] { report("ready"); });
    }

    void mousePressEvent(QMouseEvent *event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_started || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressedAt).manhattanLength() <
                QApplication::startDragDistance())
            return;
        m_started = true;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        connect(drag, &QObject::destroyed, this, [] {
            report("finished");
            QTimer::singleShot(500, qApp, &QCoreApplication::quit);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        report(action == Qt::CopyAction   ? "exec copy"
               : action == Qt::MoveAction ? "exec move"
                                          : "exec ignore");
    }

private:
    QList<QUrl> m_urls;
    QPoint m_pressedAt;
    bool m_started = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString &path : app.arguments().mid(1))
        urls << QUrl::fromLocalFile(path);
    DragSource source(urls);
    source.show();
    // Nobody drags within a minute: the test has failed; do not linger.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
