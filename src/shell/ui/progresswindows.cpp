#include "shell/ui/progresswindows.h"

#include "shell/ui/formhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace mv {

namespace {

// The progress window's width when its title asks for no more.
constexpr int ProgressFormWidth = 280;

void syncBar(QProgressBar *bar, const TProgressBarState &state)
{
    bar->setRange(state.minimum(), state.maximum());
    bar->setValue(state.position());
    bar->setVisible(state.isVisible());
}

void syncLabel(QLabel *label, const TProgressLabelState &state)
{
    label->setText(state.text());
    label->setVisible(state.isVisible());
}

// Shows a window and returns once it stands drawn on the screen. Under a window manager a
// window is mapped a moment after show(); an operation that went on working at once would
// leave an empty frame there until it ended. The user's input waits meanwhile. Without a
// window manager answering (or on a platform without one) the wait ends after a second.
void showDrawn(QWidget *window)
{
    window->show();
    QWindow *handle = window->windowHandle();
    if (!handle) return;
    // The timer wakes the event loop, so the deadline is kept when no event comes.
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!handle->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// ---- Busy animation ----------------------------------------------------------------------

BusyAnimation::BusyAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 8;
        update();
    });
}

void BusyAnimation::setRunning(bool running)
{
    if (running && !m_timer->isActive()) m_timer->start();
    else if (!running) m_timer->stop();
}

bool BusyAnimation::isRunning() const { return m_timer->isActive(); }

void BusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 8;
    const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(palette().color(QPalette::Mid), 4));
    p.drawEllipse(box);
    p.setPen(QPen(palette().color(QPalette::Highlight), 4));
    p.drawArc(box, -m_step * 45 * 16, 90 * 16);
}

// ---- Progress window ---------------------------------------------------------------------

ProgressFormWindow::ProgressFormWindow(TProgressForm &form)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_form(form),
      m_animation(new BusyAnimation(this)),
      m_firstLabel(new QLabel(this)),
      m_secondLabel(new QLabel(this)),
      m_secondBar(new QProgressBar(this)),
      m_label(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("ProgressForm"));
    setFixedWidth(ProgressFormWidth);
    m_label->setObjectName(QStringLiteral("ProgressLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    m_secondBar->setTextVisible(false);
    m_animation->setObjectName(QStringLiteral("ProgressAnimate"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_animation, 0, Qt::AlignHCenter);
    layout->addWidget(m_firstLabel);
    layout->addWidget(m_secondLabel);
    layout->addWidget(m_secondBar);
    layout->addStretch(1);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setFocusPolicy(Qt::StrongFocus);
    // The window stands above every other window of the program while the operation runs and
    // is the one window the user's input reaches, also when the operation was started from a
    // modal dialog (a window shown later stands apart from that dialog otherwise, and neither
    // the window manager's focus nor Esc would reach it). It is shown, never executed: the
    // operation goes on at once.
    setWindowModality(Qt::ApplicationModal);
}

void ProgressFormWindow::refresh()
{
    setWindowTitle(m_form.caption());
    // As wide as its title needs, as the message boxes are: a long caption ("Várakozás..." with
    // the program's name) is not cut by the window manager.
    setFixedWidth(std::max(ProgressFormWidth, TitleBarWidth(this, m_form.caption())));
    syncLabel(m_label, m_form.ProgressLabel);
    syncLabel(m_firstLabel, m_form.FirstProgressLabel);
    syncLabel(m_secondLabel, m_form.SecondProgressLabel);
    syncBar(m_bar, m_form.ProgressBar);
    syncBar(m_secondBar, m_form.SecondProgressBar);
    m_animation->setVisible(m_form.isAnimated());
    m_animation->setRunning(m_form.isAnimated() && m_form.isVisible());

    // Height: taller with the animation, else small; never less than the texts and bars need at
    // the window's width, so a label wrapped to three lines is drawn whole.
    QLayout *rows = layout();
    rows->invalidate();
    const int needed = rows->hasHeightForWidth() ? rows->totalHeightForWidth(width()) : rows->totalMinimumSize().height();
    setFixedHeight(std::max(m_form.isAnimated() ? 133 : 85, needed));
    rows->activate();

    if (m_form.isVisible() && !m_wasVisible) {
        CenterOnScreen(this);
        showDrawn(this);
        raise();
        activateWindow();
        setFocus();
    } else if (!m_form.isVisible() && m_wasVisible) {
        hide();
    }
    m_wasVisible = m_form.isVisible();
}

void ProgressFormWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_form.keyPressed(event->key())) QWidget::keyPressEvent(event);
}

void ProgressFormWindow::closeEvent(QCloseEvent *event)
{
    // The window has no close box; the operation that opened it closes it.
    event->ignore();
}

// ---- Please-wait window ------------------------------------------------------------------

WaitWindow::WaitWindow(QWidget *owner, WaitKeys keys) : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), m_keys(keys)
{
    setObjectName(QStringLiteral("WaitWindow"));
    // An owner form disabled while it waits disables this window with it: it is drawn as an
    // enabled window all the same (it takes no input in either case).
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        colours.setColor(QPalette::Disabled, QPalette::ColorRole(role), colours.color(QPalette::Active, QPalette::ColorRole(role)));
    setPalette(colours);
    if (keys == WaitKeys::EscStops) {
        // The one window the user's input reaches while the work runs, as the progress window:
        // Esc stops the work, other keys and clicks go nowhere.
        setFocusPolicy(Qt::StrongFocus);
        setWindowModality(Qt::ApplicationModal);
    } else {
        // The keyboard stays with the window that waits; this one only tells why nothing happens.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    auto *frame = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *column = new QVBoxLayout;
    auto *text = new QLabel(WaitWindowText(), this);
    text->setObjectName(QStringLiteral("WaitText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // What is typed meanwhile is not taken by the window that waits: the user is told to go on
    // typing once the wait is over, rather than find the keys lost; a window that stops names
    // its key instead.
    auto *keysLine = new QLabel(WaitWindowKeysText(keys), this);
    keysLine->setObjectName(QStringLiteral("WaitKeys"));
    keysLine->setAlignment(Qt::AlignCenter);
    keysLine->setWordWrap(true);
    auto *mover = new QProgressBar(this);
    mover->setObjectName(QStringLiteral("Mover"));
    mover->setRange(0, 100);
    mover->setValue(0);
    mover->setTextVisible(false);
    column->addWidget(text);
    column->addWidget(keysLine);
    column->addWidget(mover);
    frame->addWidget(icon);
    frame->addLayout(column, 1);
    // 450 wide, and as tall as its lines need (at least 80).
    constexpr int Width = 450;
    setFixedSize(Width, std::max(80, frame->hasHeightForWidth() ? frame->totalHeightForWidth(Width) : frame->totalMinimumSize().height()));
}

void WaitWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_keys != WaitKeys::EscStops || !WaitWindowKeyPressed(event->key())) QWidget::keyPressEvent(event);
}

WaitWindowView::WaitWindowView()
    : m_window(new WaitWindow(QApplication::activeModalWidget(),
                              WaitWindowStopsOnEsc() ? WaitKeys::EscStops : WaitKeys::None))
{
}

WaitWindowView::~WaitWindowView() { delete m_window.data(); }

void WaitWindowView::refresh()
{
    if (!m_window) return;
    CenterOnScreen(m_window);
    showDrawn(m_window);
    if (m_window->focusPolicy() != Qt::NoFocus) {
        m_window->raise();
        m_window->activateWindow();
        m_window->setFocus();
    }
}

// ---- Factory -----------------------------------------------------------------------------

std::unique_ptr<ProgressView> ProgressWindowFactory::createProgressView(TProgressForm &form)
{
    return std::make_unique<ProgressFormWindow>(form);
}

std::unique_ptr<ProgressView> ProgressWindowFactory::createWaitView()
{
    return std::make_unique<WaitWindowView>();
}

} // namespace mv
