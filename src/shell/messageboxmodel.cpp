#include "shell/messageboxmodel.h"

#include "shell/messagecatalogue.h"

namespace mv {

MessageBoxModel::MessageBoxModel(const MessageRequest &request, bool pageDownAnswersYes)
    : m_request(request), m_pageDownAnswersYes(pageDownAnswersYes)
{
    if (isCatalogueMessage()) {
        const MessageBoxSet set = MessageCatalogue::boxSet(request.number);
        const bool yesNo = set == MessageBoxSet::YesNoQuestion || set == MessageBoxSet::YesNoError;
        const QString yesText = MessageCatalogue::yesText(set);
        const QString cancelText = MessageCatalogue::cancelText(set);
        if (!yesText.isEmpty()) {
            m_yes = int(m_buttons.size());
            m_buttons.append({yesText, yesNo ? int(mrYes) : int(mrOk)});
        }
        if (!cancelText.isEmpty()) {
            m_cancel = int(m_buttons.size());
            m_buttons.append({cancelText, yesNo ? int(mrNo) : int(mrOk)});
        }
        m_initialFocus = m_cancel >= 0 ? m_cancel : m_yes;
        return;
    }

    struct Known { MsgButton flag; const char16_t *caption; ModalResult result; };
    static const Known order[] = {
        {BtnOk, u"OK", mrOk},
        {BtnYes, u"&Igen", mrYes},
        {BtnNo, u"&Nem", mrNo},
        {BtnAbort, u"&Megszakítás", mrAbort},
        {BtnRetry, u"Ú&jra", mrRetry},
        {BtnIgnore, u"&Kihagyás", mrIgnore},
        {BtnCancel, u"Mégse", mrCancel},
    };
    for (const Known &k : order) {
        if (request.buttons & k.flag)
            m_buttons.append({QString::fromUtf16(k.caption), int(k.result)});
    }
    if (m_buttons.isEmpty()) m_buttons.append({QStringLiteral("OK"), int(mrOk)});
    const int wanted = indexOfResult(request.defaultResult);
    m_initialFocus = wanted >= 0 ? wanted : 0;
}

int MessageBoxModel::indexOfResult(int result) const
{
    if (result == mrNone) return -1;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].result == result) return i;
    return -1;
}

MessageBoxModel::KeyAction MessageBoxModel::press(int index) const
{
    KeyAction a;
    if (index < 0 || index >= m_buttons.size()) return a;
    a.kind = KeyAction::Press;
    a.button = index;
    a.result = m_buttons[index].result;
    return a;
}

QChar MessageBoxModel::hotkey(const QString &caption)
{
    const qsizetype amp = caption.indexOf(u'&');
    if (amp < 0 || amp + 1 >= caption.size()) return {};
    return caption.at(amp + 1).toUpper();
}

int MessageBoxModel::enterButton(int focused) const
{
    return keyAction(Qt::Key_Return, Qt::NoModifier, QString(), focused).button;
}

MessageBoxModel::KeyAction MessageBoxModel::keyAction(int key, Qt::KeyboardModifiers modifiers,
                                                      const QString &text, int focused) const
{
    if (focused < 0 || focused >= m_buttons.size()) focused = m_initialFocus;
    const int count = int(m_buttons.size());

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isCatalogueMessage() && m_cancel >= 0) return press(m_cancel);
        return press(focused);
    case Qt::Key_Escape:
        if (isCatalogueMessage()) return m_cancel >= 0 ? press(m_cancel) : KeyAction{};
        {
            const int cancel = indexOfResult(mrCancel);
            if (cancel >= 0) return press(cancel);
            const bool onlyYesNo = count == 2 && indexOfResult(mrYes) >= 0
                                   && indexOfResult(mrNo) >= 0;
            if (onlyYesNo) return {};
            return {KeyAction::Close, -1, mrCancel};
        }
    case Qt::Key_PageDown:
        if (!isCatalogueMessage()) return m_pageDownAnswersYes ? press(indexOfResult(mrYes)) : KeyAction{};
        return press(m_yes >= 0 ? m_yes : m_cancel);
    case Qt::Key_Space:
        return press(focused);
    case Qt::Key_Left:
    case Qt::Key_Up:
        return {KeyAction::Focus, (focused - 1 + count) % count, mrNone};
    case Qt::Key_Right:
    case Qt::Key_Down:
        return {KeyAction::Focus, (focused + 1) % count, mrNone};
    default:
        break;
    }

    // Hotkeys: the underlined letter, typed alone or with Alt.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) return {};
    QChar typed;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) typed = QChar(key);
    else if (text.size() == 1) typed = text.at(0).toUpper();
    if (typed.isNull()) return {};
    for (int i = 0; i < count; ++i)
        if (hotkey(m_buttons[i].caption) == typed) return press(i);
    return {};
}

} // namespace mv
