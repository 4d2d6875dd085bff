#include "shell/ui/typeahead.h"

#include "shell/ui/usermessagebox.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <vector>
#include <memory>

#ifdef MV_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

// Qt's own way in to its shortcut map for a key that did not come from the window system (the
// one its test library uses): a replayed key reaches the form's shortcuts as a typed one does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace mv {

// Named, not anonymous: the folder's files compile in batches, where file-local names meet.
namespace typeahead_impl {

struct HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode, virtualKey, nativeModifiers;
    QString text;
    bool autoRepeat;
    quint16 count;
    quint64 timestamp;
};

// A key the window system sent to the form after its dialog was shown and before the dialog had
// the keyboard: the application would drop it unseen (the form is blocked by the dialog), so it is
// kept as the window system gave it and sent back to the form once the form has the keyboard.
struct RawKey {
#ifdef MV_HAVE_XCB
    xcb_key_press_event_t event;
#endif
    quint32 time = 0;
    quint32 code = 0;
    bool press = false;
};

struct Keeper {
    // The fields being left, the innermost last.
    // A field typed into (a character refused with a message) counts as one being left: the keys
    // typed ahead of its box go on into it (`typing`).
    struct Exit {
        QPointer<QWidget> field;
        bool typing;
    };
    QList<Exit> exits;
    bool byTyping = false;
    // The dialog a field's exit opened, while it stands, and that field.
    QPointer<QWidget> box;
    QPointer<QWidget> left;
    // Keys from the window system go to `held` instead of their window.
    bool holding = false;
    std::deque<HeldKey> held;
    bool replayPosted = false;
    QElapsedTimer waitingForWindow;
    // A field refused at its exit: the held keys are dropped when it has the focus again.
    bool refusal = false;
    QElapsedTimer refusedSince;
    bool replaying = false;
    int boxesOpened = 0;
    // While the dialog of a field's exit is shown, before it has the keyboard: the keys sent to
    // the form's window (`form`) after the queued ones were read are kept raw. `shownAt` is the
    // window system's time of that read (`timed`: known), `settling` while it is made.
    bool catching = false;
    bool timed = false;
    bool settling = false;
    quint64 form = 0;
    quint32 shownAt = 0;
    std::deque<RawKey> raw;
    // When that dialog had the keyboard, in the window system's time: known once the mark sent
    // at its activation (`activeMark`) came back.
    quint64 activeMark = 0;
    bool activeKnown = false;
    quint32 activeAt = 0;
    // The keys held before that dialog was shown (typed ahead of an earlier one).
    size_t heldBeforeBox = 0;
    // Enter typed ahead of a message box as the first key: the box's answer, given to it once it
    // has the keyboard (`answerPending` until then); its release goes with it.
    bool answered = false;
    bool answerPending = false;
    HeldKey answer{};
    quint32 answerCode = 0;
    // Raw keys sent back to the form and not yet come back through the application.
    std::deque<RawKey> resent;
    QElapsedTimer resentSince;
    // Dialog closes whose marks have not come back from the window system yet: every key
    // before the mark was pressed while the dialog stood.
    int dropMarks = 0;
    QElapsedTimer dropSince;
    // The window system's time of the last dialog close whose mark came back.
    bool haveCut = false;
    quint32 cut = 0;
    // The last key pressed by hand, and the key that was last when a dialog closed: pressed
    // again in the same run right after the close, it is still the dialog's.
    int lastKey = 0;
    int closingKey = 0;
    // The dialogs of field exits standing beneath the one of a field of theirs (a rate dialog
    // opened by leaving the currency, whose rate field raises a message box), the innermost last:
    // what was kept for each, taken up again once the dialog above it has closed and its keys have
    // gone on.
    std::vector<Keeper> beneath;
};

Keeper &keeper()
{
    static Keeper k;
    return k;
}

// A field of the standing dialog of a field's exit raises a dialog of its own: the standing one's
// keys and times are put aside and the new one starts afresh.
void putBeneath(Keeper &k)
{
    Keeper standing = k;
    standing.beneath.clear();
    k.beneath.push_back(std::move(standing));
    k.held.clear();
    k.raw.clear();
    k.resent.clear();
    k.holding = false;
    k.refusal = false;
    k.replayPosted = false;
    k.catching = false;
    k.timed = false;
    k.answered = false;
    k.answerPending = false;
    k.answerCode = 0;
}

// The dialog above has closed and its keys have gone on (or been dropped): the dialog beneath
// stands again with what was kept for it. What belongs to the application's whole run (the fields
// being left, the closes and the keys last pressed) stays as it is now.
void takeUpBeneath(Keeper &k)
{
    if (k.beneath.empty()) return;
    Keeper standing = std::move(k.beneath.back());
    k.beneath.pop_back();
    standing.beneath = std::move(k.beneath);
    standing.exits = k.exits;
    standing.replaying = k.replaying;
    standing.boxesOpened = k.boxesOpened;
    standing.dropMarks = k.dropMarks;
    standing.dropSince = k.dropSince;
    standing.haveCut = k.haveCut;
    standing.cut = k.cut;
    standing.lastKey = k.lastKey;
    standing.closingKey = k.closingKey;
    k = std::move(standing);
}

// How long a dialog's mark may take to come back before the keys after the close are let
// through without it (a window system that lost it must not swallow the keyboard).
constexpr qint64 MarkPatienceMs = 5000;
// How long the held keys wait for their form to have the keyboard back.
constexpr qint64 WindowPatienceMs = 2000;
// How long a refused field may take to get the focus back before the keys are let through.
constexpr qint64 RefusalPatienceMs = 5000;
// The run of a key pressed again and again (Page Down through the panels of a voucher): a press
// this soon after the dialog closed was made before the hand could see it close.
constexpr qint32 SameKeyRunMs = 400;
// A key pressed before the dialog of a field's exit had the keyboard, or this soon after it, was
// pressed before the hand could see the dialog (seeing and pressing take a fifth of a second at
// the least): it was typed ahead, whichever window the window system gave it to. Later ones are
// the dialog's.
constexpr qint32 TypedAheadOfBoxMs = 200;
// A dialog the desktop has not given the keyboard this long after it was shown takes the keys
// pressed from then on as its own (a desktop that never activates it keeps none from it).
constexpr qint32 ActivationPatienceMs = 2000;
// How long keys sent back to the form may take to come back.
constexpr qint64 ResentPatienceMs = 2000;

// Pressed (in the window system's time) before the hand could see the dialog of a field's exit:
// before it had the keyboard or within a fifth of a second after.
bool typedAheadAt(const Keeper &k, quint32 pressed)
{
    if (k.activeKnown) return qint32(pressed - k.activeAt) <= TypedAheadOfBoxMs;
    return qint32(pressed - k.shownAt) <= ActivationPatienceMs;
}

// Marks put into the window system's stream of events: a property change on a window of the
// program's own comes back as an event behind every input event produced before it, with the
// window system's time. Only where the program talks to an X server.
class WindowSystemMarks : public QAbstractNativeEventFilter {
public:
    enum Kind { Settle, Close, Active };

    static WindowSystemMarks *instance()
    {
#ifdef MV_HAVE_XCB
        static std::unique_ptr<WindowSystemMarks> marks = [] {
            std::unique_ptr<WindowSystemMarks> m;
            auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (app && app->connection()) {
                m.reset(new WindowSystemMarks(app->connection()));
                if (!m->m_window) m.reset();
                else qApp->installNativeEventFilter(m.get());
            }
            return m;
        }();
        return marks.get();
#else
        return nullptr;
#endif
    }

    // Puts a mark into the stream; its number.
    quint64 send(Kind kind)
    {
#ifdef MV_HAVE_XCB
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(m_connection);
#endif
        m_pending.push_back({++m_sent, kind});
        return m_sent;
    }
    bool seen(quint64 mark) const { return m_seen >= mark; }
    // Gives the keyboard to one of the program's windows at once, ahead of the window manager.
    void focus(quint64 window)
    {
#ifdef MV_HAVE_XCB
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
        xcb_flush(m_connection);
#else
        Q_UNUSED(window);
#endif
    }
    // The window system's time of the last mark that came back.
    quint32 seenTime() const { return m_seenTime; }

    // Sends the raw keys back through one of the program's windows: they come back through the
    // application as the keys they were (with the modifiers held when they were pressed), to the
    // window that has the keyboard then.
    void resend(std::deque<RawKey> &keys, quint64 window)
    {
#ifdef MV_HAVE_XCB
        for (const RawKey &key : keys) {
            xcb_key_press_event_t e = key.event;
            e.response_type = key.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            e.event = xcb_window_t(window);
            e.child = XCB_NONE;
            xcb_send_event(m_connection, 0, xcb_window_t(window),
                           key.press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, reinterpret_cast<const char *>(&e));
        }
        xcb_flush(m_connection);
#else
        Q_UNUSED(window);
#endif
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
#ifdef MV_HAVE_XCB
        if (type != "xcb_generic_event_t") return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const quint8 kind = event->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
            return catchKey(*reinterpret_cast<xcb_key_press_event_t *>(event), (event->response_type & 0x80) != 0);
        if (kind != XCB_PROPERTY_NOTIFY) return false;
        auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
        if (notify->window != m_window || notify->atom != m_atom || m_pending.empty()) return false;
        const Pending mark = m_pending.front();
        m_pending.pop_front();
        m_seen = mark.number;
        m_seenTime = notify->time;
        if (mark.kind == Close) {
            Keeper &k = keeper();
            if (k.dropMarks > 0) --k.dropMarks;
            k.haveCut = true;
            k.cut = notify->time;
        }
        if (mark.kind == Active && mark.number == keeper().activeMark) {
            keeper().activeKnown = true;
            keeper().activeAt = notify->time;
        }
        return true;
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
        return false;
#endif
    }

private:
    struct Pending {
        quint64 number;
        Kind kind;
    };
#ifdef MV_HAVE_XCB
    // A key the application would drop because the dialog of a field's exit blocks its form.
    static bool catchKey(const xcb_key_press_event_t &e, bool sent)
    {
        Keeper &k = keeper();
        if (!k.catching || e.event != k.form) return false;
        const bool press = (e.response_type & 0x7f) == XCB_KEY_PRESS;
        if (sent) {
            // One of ours sent back while another dialog blocks the form: kept again.
            if (k.resent.empty() || k.resent.front().code != e.detail || k.resent.front().time != e.time
                || k.resent.front().press != press)
                return false;
            k.raw.push_back(k.resent.front());
            k.resent.pop_front();
            return true;
        }
        if (!typedAheadAt(k, e.time)) return false;
        RawKey key;
        key.event = e;
        key.time = e.time;
        key.code = e.detail;
        key.press = press;
        k.raw.push_back(key);
        return true;
    }

    explicit WindowSystemMarks(xcb_connection_t *c) : m_connection(c)
    {
        const char name[] = "_MIROVAN_KEY_MARK";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (!atom) return;
        m_atom = atom->atom;
        free(atom);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return;
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_void_cookie_t made = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                                                           XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                                           XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t *error = xcb_request_check(c, made)) {
            free(error);
            return;
        }
        m_window = window;
    }
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = 0;
#else
    quint32 m_window = 0;
#endif
    std::deque<Pending> m_pending;
    quint64 m_sent = 0, m_seen = 0;
    quint32 m_seenTime = 0;
};

// A key pressed by hand (the window system names its key code; keys a program makes up for
// itself carry none).
bool fromWindowSystem(const QKeyEvent *e) { return e->nativeScanCode() != 0; }

// An input field: where a bookkeeper types, not a button, list or grid.
bool isField(QObject *o)
{
    return qobject_cast<QLineEdit *>(o) || qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o)
        || qobject_cast<QCheckBox *>(o) || qobject_cast<QRadioButton *>(o);
}

bool movesBetweenFields(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// A key that types a character into a field (no command with Ctrl, Alt or the logo key).
bool typesACharacter(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

QDialog *modalDialog(QObject *o, const QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(o);
    return dialog && !event->spontaneous() && dialog->isWindow() && dialog->isModal() ? dialog : nullptr;
}

bool pressedUnderClosedDialog(Keeper &k, const QKeyEvent *e)
{
    if (k.dropMarks > 0) {
        if (k.dropSince.elapsed() < MarkPatienceMs) return true;
        k.dropMarks = 0;
    }
    if (!k.haveCut) return false;
    const qint32 after = qint32(quint32(e->timestamp()) - k.cut);
    if (after <= 0) return true;
    // The run of the closing key: any other key pressed ends it, and so does a dialog shown
    // since (an Enter that answers the next message box is the user's, however soon).
    if (k.closingKey == 0 || e->key() != k.closingKey) {
        if (e->type() == QEvent::KeyPress) k.closingKey = 0;
        return false;
    }
    return after <= SameKeyRunMs;
}

// A key for the dialog standing over the form whose keys are held (the dialog of the field's
// exit, or one opened from it): it takes the keys pressed while it stands.
bool insideBox(const Keeper &k, QObject *receiver)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (k.left && modal == k.left->window())) return false;
    // A key reaches the window first, then its focused widget.
    if (receiver->isWindowType()) return modal->windowHandle() == receiver;
    auto *w = qobject_cast<QWidget *>(receiver);
    return w && w->window() == modal;
}

HeldKey heldKey(const QKeyEvent *e)
{
    return {e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(),
            e->text(), e->isAutoRepeat(), quint16(e->count()), e->timestamp()};
}

// Takes a key away from its window: its shortcut override is claimed, so no shortcut fires.
bool swallow(QKeyEvent *e)
{
    e->accept();
    return true;
}

// The window the keys go to has the keyboard. Where the application has not heard so (the window
// system gave it the keyboard without a word, or took the activation away from it while its keys
// still come), it is made the active window before they are handled: a field the keys move to in
// a window the application takes for inactive is given the focus unannounced, and what entering
// it does (the postings proposed on entering their panel) is never done. The window manager is
// asked to agree. Not while a popup has the keys, nor for a window a modal dialog blocks.
void takesTheKeys(QWidget *window)
{
    if (!window || !window->isVisible() || QApplication::activeWindow() == window) return;
    if (QApplication::activePopupWidget()) return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) return;
    QApplication::setActiveWindow(window);
    window->activateWindow();
}

void deliverHeld(const HeldKey &h)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target) return;
    if (h.type == QEvent::KeyPress
        && qt_sendShortcutOverrideEvent(target, ulong(h.timestamp), h.key, h.modifiers, h.text, h.autoRepeat, h.count))
        return;
    QKeyEvent e(h.type, h.key, h.modifiers, h.scanCode, h.virtualKey, h.nativeModifiers, h.text, h.autoRepeat, h.count);
    e.setTimestamp(h.timestamp);
    QApplication::sendEvent(target, &e);
}

void replay()
{
    Keeper &k = keeper();
    k.replayPosted = false;
    // Another dialog of a field's exit stands: its close replays.
    if (k.box) return;
    // The keys go on once the form has the keyboard again (the window system gives it back
    // after the dialog, a moment later).
    QWidget *window = k.left ? k.left->window() : nullptr;
    if (window && window->isVisible() && !window->isActiveWindow() && k.waitingForWindow.elapsed() < WindowPatienceMs) {
        k.replayPosted = true;
        QTimer::singleShot(5, qApp, [] { replay(); });
        return;
    }
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    // The focus back in the field that was left: the dialog refused it, and what was typed for
    // the next field does not belong there (a field typed into goes on taking what was typed
    // after the key its box refused). A form that closed meanwhile takes nothing.
    const bool refused = !k.left || !focus || (focus == k.left && !k.byTyping);
    if (!refused && !k.raw.empty()) {
        // The keys caught on their way to the blocked form go back to it, now that it has the
        // keyboard, and are held like the others when they come back.
        if (WindowSystemMarks *marks = WindowSystemMarks::instance()) {
            marks->resend(k.raw, k.form);
            k.resent.insert(k.resent.end(), k.raw.begin(), k.raw.end());
            k.resentSince.start();
        }
        k.raw.clear();
    }
    if (!refused && !k.resent.empty() && k.resentSince.elapsed() < ResentPatienceMs) {
        k.replayPosted = true;
        QTimer::singleShot(5, qApp, [] { replay(); });
        return;
    }
    k.holding = false;
    k.raw.clear();
    k.resent.clear();
    std::deque<HeldKey> keys;
    keys.swap(k.held);
    k.left = nullptr;
    // The keys go on inside the dialog beneath, which stands again.
    takeUpBeneath(k);
    if (refused) return;
    // In the order they were pressed: the keys sent back came after those pressed once the
    // dialog had closed.
    std::stable_sort(keys.begin(), keys.end(), [](const HeldKey &a, const HeldKey &b) {
        return qint32(quint32(a.timestamp) - quint32(b.timestamp)) < 0;
    });
    // The form has waited long enough for the window system's word: the keys go to it all the
    // same, as to the window that has the keyboard.
    if (!keys.empty()) takesTheKeys(window);
    const int opened = k.boxesOpened;
    while (!keys.empty()) {
        const HeldKey h = keys.front();
        keys.pop_front();
        k.replaying = true;
        deliverHeld(h);
        k.replaying = false;
        if (k.boxesOpened != opened) {
            // A replayed key left a field into another dialog: the keys after it were typed
            // ahead of that dialog too, before those it gathered itself.
            k.held.insert(k.held.begin(), keys.begin(), keys.end());
            return;
        }
    }
}

// Holding that nothing will end any more (its dialog went without closing, a refused field
// that never took the focus back) gives the keyboard back.
void endStaleHolding(Keeper &k)
{
    if (!k.holding || k.box || k.replayPosted) return;
    if (k.refusal && k.refusedSince.elapsed() < RefusalPatienceMs) return;
    k.holding = false;
    k.refusal = false;
    k.held.clear();
    k.raw.clear();
    k.resent.clear();
    k.left = nullptr;
    takeUpBeneath(k);
}

void dialogShowing(Keeper &k, QDialog *dialog)
{
    if (k.refusal) {
        // The refused field's own word: what was typed ahead for the next field goes, and the
        // box takes the keys pressed from now on.
        k.held.clear();
        k.holding = false;
        k.refusal = false;
        k.left = nullptr;
        takeUpBeneath(k);
        return;
    }
    if (k.exits.isEmpty()) return;
    QWidget *field = k.exits.last().field;
    if (!field || field->window() == dialog) return;
    if (k.box) {
        // Only a field of the standing dialog raises one above it; a dialog of the form's own
        // while one stands is the standing dialog's business.
        if (field->window() != k.box) return;
        putBeneath(k);
    }
    k.box = dialog;
    k.left = field;
    k.byTyping = k.exits.last().typing;
    k.holding = true;
    k.replaying = false;
    ++k.boxesOpened;
    k.activeMark = 0;
    k.activeKnown = false;
    k.answered = false;
    k.answerPending = false;
    k.heldBeforeBox = k.held.size();
    // The keys typed ahead and still queued are taken now, while the form is not yet blocked
    // by the dialog; those the window system sends the form from now on, until the dialog has
    // the keyboard, the application would drop unseen: they are caught before it.
    k.settling = true;
    const bool settled = TypeAhead::settleInput(2000);
    k.settling = false;
    k.catching = k.timed = settled;
    if (settled) {
        k.form = field->window()->winId();
        k.shownAt = WindowSystemMarks::instance()->seenTime();
    }
}

// A key typed ahead of the dialog of a field's exit: read while the keys queued before it were
// taken, or pressed before the hand could see it. Only where the window system tells when; a
// refused field's holding has no dialog.
bool typedAhead(const Keeper &k, const QKeyEvent *e)
{
    if (k.settling && k.holding && k.box) return true;
    if (!k.holding || k.refusal || !k.timed) return false;
    return typedAheadAt(k, quint32(e->timestamp()));
}

// Gives the message box the Enter typed ahead of it once it has the keyboard, as the hand's Enter
// would reach it (the form gives the keyboard to it and takes it back when it closes), as a key
// of the program's own, so it is not judged again.
void sendAnswer()
{
    Keeper &k = keeper();
    if (!k.answerPending) return;
    // The keys caught on their way to the form are judged while the box still stands.
    if (!k.resent.empty() && k.resentSince.elapsed() < ResentPatienceMs) {
        QTimer::singleShot(5, qApp, [] { sendAnswer(); });
        return;
    }
    k.answerPending = false;
    QWidget *box = k.box;
    if (!box || !box->isVisible()) return;
    QPointer<QWidget> target = box->focusWidget() ? box->focusWidget() : box;
    // The keyboard goes back to the form before the box leaves the screen: the keys typed on
    // meanwhile reach the program (caught while the box still blocks the form), not the
    // nowhere between the box's window and the form's that the window manager leaves.
    if (WindowSystemMarks *marks = WindowSystemMarks::instance(); marks && k.catching) marks->focus(k.form);
    QKeyEvent press(QEvent::KeyPress, k.answer.key, k.answer.modifiers, k.answer.text);
    QApplication::sendEvent(target, &press);
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, k.answer.key, k.answer.modifiers, k.answer.text);
    QApplication::sendEvent(target, &release);
}

// Enter typed blind as the first key after the one that raised a message box answers the box:
// the bookkeeper expected it. The first by when it was pressed: a key caught on its way to the
// form comes back after later ones the box was given.
bool answersTheBox(Keeper &k, const QKeyEvent *e)
{
    if (e->type() != QEvent::KeyPress || k.answered || k.byTyping || !qobject_cast<TUserMessageBox *>(k.box.data()))
        return false;
    if (e->modifiers() & ~Qt::KeypadModifier) return false;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    const quint32 pressed = quint32(e->timestamp());
    const auto earlier = [pressed](quint32 t) { return qint32(t - pressed) < 0; };
    for (size_t i = k.heldBeforeBox; i < k.held.size(); ++i)
        if (k.held[i].type == QEvent::KeyPress && earlier(quint32(k.held[i].timestamp))) return false;
    for (const std::deque<RawKey> *keys : {&k.raw, &k.resent})
        for (const RawKey &r : *keys)
            if (r.press && earlier(r.time)) return false;
    k.answered = true;
    k.answerPending = true;
    k.answer = heldKey(e);
    k.answerCode = e->nativeScanCode();
    if (k.box->isActiveWindow()) QMetaObject::invokeMethod(qApp, [] { sendAnswer(); }, Qt::QueuedConnection);
    // A desktop that does not give the box the keyboard: answered all the same.
    QTimer::singleShot(ActivationPatienceMs, qApp, [] { sendAnswer(); });
    return true;
}

// The dialog of a field's exit has the keyboard: the time comes back with a mark; the keys caught
// on their way to the blocked form go to it now, to be judged with the others, and the Enter typed
// ahead as its answer reaches it.
void boxActivated(Keeper &k)
{
    WindowSystemMarks *marks = WindowSystemMarks::instance();
    if (!marks || !k.catching || k.activeMark != 0) return;
    k.activeMark = marks->send(WindowSystemMarks::Active);
    // Through the dialog's own window: the form's would catch them again while the dialog stands.
    if (!k.raw.empty() && k.box) {
        marks->resend(k.raw, k.box->winId());
        k.resent.insert(k.resent.end(), k.raw.begin(), k.raw.end());
        k.resentSince.start();
        k.raw.clear();
    }
    if (k.answerPending) QMetaObject::invokeMethod(qApp, [] { sendAnswer(); }, Qt::QueuedConnection);
}

void dialogClosed(Keeper &k, QDialog *dialog)
{
    // A message box answered by the Enter typed ahead of it: the keys pressed while it stood were
    // typed for the form, not for it.
    const bool answeredAhead = dialog == k.box && k.answered;
    if (WindowSystemMarks *marks = answeredAhead ? nullptr : WindowSystemMarks::instance()) {
        marks->send(WindowSystemMarks::Close);
        k.closingKey = k.lastKey;
        ++k.dropMarks;
        k.dropSince.start();
    }
    // The keyboard was given to the form behind the window manager's back as the box was answered:
    // the manager is asked to give it the form as well, or it may hand the activation elsewhere
    // while the keys still come to the form.
    if (answeredAhead && k.left) k.left->window()->activateWindow();
    if (dialog == k.box) {
        k.box = nullptr;
        k.catching = false;
        k.replayPosted = true;
        k.waitingForWindow.start();
        // After the field's exit has run to its end (it may refuse the field and take the
        // focus back); the keys arriving meanwhile are held behind these.
        QMetaObject::invokeMethod(qApp, [] { replay(); }, Qt::QueuedConnection);
    }
}

bool leaving(Keeper &k, QObject *receiver, const std::function<bool()> &deliver, bool typing = false)
{
    k.exits.append({static_cast<QWidget *>(receiver), typing});
    struct Pop {
        Keeper &k;
        ~Pop() { k.exits.removeLast(); }
    } pop{k};
    return deliver();
}

} // namespace typeahead_impl

using namespace typeahead_impl;

void TypeAhead::fieldRefused(QWidget *field)
{
    Keeper &k = keeper();
    if (!field) return;
    if (k.box) {
        // A field of the standing dialog of a field's exit: that dialog's keys are put aside
        // until the field has the focus back.
        if (field->window() != k.box) return;
        putBeneath(k);
        k.box = nullptr;
    }
    k.left = field;
    k.holding = true;
    k.refusal = true;
    k.refusedSince.start();
    k.held.clear();
    settleInput(2000);
}

bool TypeAhead::keysHeld()
{
    const Keeper &k = keeper();
    return k.holding || k.replayPosted;
}

bool TypeAhead::dialogTakesKeys()
{
    const Keeper &k = keeper();
    WindowSystemMarks *marks = WindowSystemMarks::instance();
    if (!k.box || !k.timed || !marks) return true;
    if (!k.activeKnown || !settleInput(2000)) return false;
    return qint32(marks->seenTime() - k.activeAt) > TypedAheadOfBoxMs;
}

bool TypeAhead::settleInput(int deadlineMs)
{
    WindowSystemMarks *marks = WindowSystemMarks::instance();
    if (!marks) {
        QCoreApplication::processEvents();
        return false;
    }
    const quint64 mark = marks->send(WindowSystemMarks::Settle);
    QDeadlineTimer deadline(deadlineMs);
    while (!marks->seen(mark) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!marks->seen(mark)) QThread::usleep(200);
    }
    // The events read together with the mark are handed out behind it.
    QCoreApplication::processEvents();
    return marks->seen(mark);
}

bool TypeAhead::notify(QObject *receiver, QEvent *event, const std::function<bool()> &deliver)
{
    Keeper &k = keeper();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        bool caught = false;
        if (!k.replaying && fromWindowSystem(key) && !k.resent.empty()) {
            const RawKey &front = k.resent.front();
            const bool press = event->type() != QEvent::KeyRelease;
            if (front.code == key->nativeScanCode() && front.time == quint32(key->timestamp()) && front.press == press) {
                // One of the keys caught on their way to the blocked form, back as the key it
                // was: judged with the others, held in the order pressed.
                if (event->type() != QEvent::ShortcutOverride) k.resent.pop_front();
                if (!k.holding) return swallow(key);
                caught = true;
            }
        }
        if (!k.replaying && fromWindowSystem(key)) {
            if (!caught) endStaleHolding(k);
            if (caught || typedAhead(k, key)) {
                // Typed ahead of the dialog of a field's exit, whichever window the window system
                // gave it to: held for the field, or the message box's answer.
                if (event->type() == QEvent::ShortcutOverride) return swallow(key);
                if (event->type() == QEvent::KeyPress) k.lastKey = key->key();
                if (answersTheBox(k, key)) return swallow(key);
                if (event->type() == QEvent::KeyRelease && k.answerCode != 0 && k.answerCode == key->nativeScanCode()) {
                    k.answerCode = 0;
                    return swallow(key);
                }
                k.held.push_back(heldKey(key));
                return swallow(key);
            }
            if (pressedUnderClosedDialog(k, key)) return swallow(key);
            if (event->type() != QEvent::KeyRelease) k.lastKey = key->key();
            if (k.holding && !insideBox(k, receiver)) {
                if (event->type() != QEvent::ShortcutOverride) k.held.push_back(heldKey(key));
                return swallow(key);
            }
        }
        if (!k.replaying && fromWindowSystem(key) && event->type() != QEvent::KeyRelease && receiver->isWidgetType())
            takesTheKeys(static_cast<QWidget *>(receiver)->window());
        if (event->type() == QEvent::KeyPress && isField(receiver) && movesBetweenFields(key))
            return leaving(k, receiver, deliver);
        if (event->type() == QEvent::KeyPress && isField(receiver) && typesACharacter(key))
            return leaving(k, receiver, deliver, true);
        return deliver();
    }
    case QEvent::WindowActivate:
        if (receiver == k.box) boxActivated(k);
        return deliver();
    case QEvent::FocusIn:
        if (k.refusal && receiver == k.left) {
            // The refused field has the focus back: what was typed for the next one goes.
            k.held.clear();
            k.holding = false;
            k.refusal = false;
            k.left = nullptr;
            takeUpBeneath(k);
        }
        return deliver();
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (isField(receiver) && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            return leaving(k, receiver, deliver);
        return deliver();
    }
    case QEvent::Show:
        if (QDialog *dialog = modalDialog(receiver, event)) {
            k.closingKey = 0;
            dialogShowing(k, dialog);
        }
        return deliver();
    case QEvent::Hide: {
        const bool result = deliver();
        if (QDialog *dialog = modalDialog(receiver, event)) dialogClosed(k, dialog);
        return result;
    }
    default:
        return deliver();
    }
}

} // namespace mv
