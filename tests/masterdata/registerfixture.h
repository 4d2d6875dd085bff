#pragma once
// What the register tests share: the company opened with the notes plug-in loaded, so the
// change notes can be read back; a second user of the company (the voucher tests' OtherUser)
// for leases; and a chain of modal answers for a list action that opens its dialog again and
// again (the new-record loop).
#include "../data/voucherfixture.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "showactive.h"
#include "shell/settings.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

// Types text into a widget key by key, accented letters too (QTest::keyClicks takes Latin-1).
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A key to a widget of a form, with the form active first (as it is again for the user once a
// dialog it opened has closed), so the form's keys reach their actions.
inline void press(QWidget *target, Qt::Key key)
{
    (void)activate(target->window());
    QTest::keyClick(target, key);
}

struct RegisterWorld : CompanyFixture {
    QString noteLog = root.filePath(QStringLiteral("notes.log"));
    std::unique_ptr<TNonVisualComponents> components;
    bool opened = false;

    RegisterWorld()
    {
#ifdef MV_TEST_PLUGIN
        QDir().mkpath(root.filePath(QStringLiteral("Plugin")));
        QFile::copy(QStringLiteral(MV_TEST_PLUGIN), root.filePath(QStringLiteral("Plugin/notes.so")));
        qputenv("MV_TESTPLUGIN_LOG", QFile::encodeName(noteLog));
#endif
        components = std::make_unique<TNonVisualComponents>();
        opened = ready() && open();
        // One record per F3 unless a test switches the new-record loop on (the context's user
        // has full rights already).
        SetupData().AutoUjTetel = false;
    }
    mvdata::CompanyDatabase &db() { return gear.database(); }

    // The notes of one register (they begin with its tag) the plug-in received so far, in order.
    QStringList notes(const QString &tag) const
    {
        QStringList out;
        for (const QString &n : notes())
            if (n.startsWith(tag + u' ')) out << n;
        return out;
    }
    // Every note the plug-in received so far, in order.
    QStringList notes() const
    {
        QFile f(noteLog);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("notes.so\t"))) out << line.mid(9);
        return out;
    }
    // Rows of a table (schema "main" or "common"), counted by SQL.
    int count(const QString &table, const QString &where = QString(), const QVariantList &binds = {},
              const QString &schemaName = QStringLiteral("main"))
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM %1.%2%3")
                               .arg(schemaName, table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           binds).toInt();
    }
};

// Answers the next dialogs of class D, one step each, in order: each answer is armed when the
// step before has run, so two steps never take the same dialog.
struct ModalChain {
    std::vector<std::unique_ptr<ModalAnswer>> answers;
};

template <class D>
void armChain(const std::shared_ptr<ModalChain> &chain, const QList<std::function<void(D *)>> &steps, int i = 0)
{
    if (i >= steps.size()) return;
    std::weak_ptr<ModalChain> weak = chain;
    chain->answers.push_back(std::make_unique<ModalAnswer>(answerModal<D>([weak, steps, i](D *dialog) {
        steps[i](dialog);
        if (auto c = weak.lock()) armChain<D>(c, steps, i + 1);
    })));
}

template <class D>
[[nodiscard]] std::shared_ptr<ModalChain> answerChain(const QList<std::function<void(D *)>> &steps)
{
    auto chain = std::make_shared<ModalChain>();
    armChain<D>(chain, steps);
    return chain;
}
