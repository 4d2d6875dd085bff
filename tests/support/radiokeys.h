#pragma once
// Every radio group of a form chosen by keys: the groups that offer a choice (two or more
// shown, enabled buttons of one button group, or of one parent when they exclude each other
// by sharing it), each walked with Right from its first button to its last and with Left back,
// every press choosing the next (previous) button with the focus on it.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QWidget>
#include <QtTest>

namespace radiokeys {

// The groups of `form` that offer a choice, each in the order its buttons were made.
inline QList<QList<QRadioButton *>> groups(QWidget *form)
{
    QList<QObject *> keys;
    QList<QList<QRadioButton *>> all;
    for (QRadioButton *b : form->findChildren<QRadioButton *>()) {
        if (!b->isVisibleTo(form) || !b->isEnabled()) continue;
        QObject *key = b->group() ? static_cast<QObject *>(b->group()) : static_cast<QObject *>(b->parentWidget());
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            all << QList<QRadioButton *>{b};
        } else {
            all[at] << b;
        }
    }
    QList<QList<QRadioButton *>> out;
    for (const auto &g : all)
        if (g.size() > 1) out << g;
    return out;
}

// The checked buttons of a group.
inline int checkedCount(const QList<QRadioButton *> &group)
{
    int n = 0;
    for (QRadioButton *b : group) n += b->isChecked() ? 1 : 0;
    return n;
}

// Walks one group; empty when every press chose the button it should.
inline QString walk(const QList<QRadioButton *> &g)
{
    const QString name = g.first()->text();
    g.first()->click();   // the walk's start
    g.first()->setFocus(Qt::TabFocusReason);
    // The press chose button i, and the focus did not stay on another button of the group (a
    // choice may hand it on to the field it enables).
    auto check = [&](int i, const char *key) -> QString {
        if (!g[i]->isChecked() || checkedCount(g) != 1)
            return QStringLiteral("%1 in the group of \"%2\" did not choose \"%3\"").arg(QLatin1String(key), name, g[i]->text());
        for (QRadioButton *b : g)
            if (b != g[i] && QApplication::focusWidget() == b)
                return QStringLiteral("%1 in the group of \"%2\" left the focus on \"%3\"").arg(QLatin1String(key), name, b->text());
        return QString();
    };
    for (int i = 1; i < g.size(); ++i) {
        g[i - 1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(g[i - 1], Qt::Key_Right);
        if (const QString e = check(i, "Right"); !e.isEmpty()) return e;
    }
    for (int i = int(g.size()) - 2; i >= 0; --i) {
        g[i + 1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(g[i + 1], Qt::Key_Left);
        if (const QString e = check(i, "Left"); !e.isEmpty()) return e;
    }
    // Space on a focused button that is not chosen chooses it.
    g.last()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(g.last(), Qt::Key_Space);
    if (!g.last()->isChecked() || checkedCount(g) != 1)
        return QStringLiteral("Space did not choose \"%1\"").arg(g.last()->text());
    return QString();
}

// Walks every group of `form` (shown and active), on every page of its tab pages; empty when
// every press chose the button it should, else what went wrong. `count` gets the number of
// groups walked.
inline QString walkAll(QWidget *form, int *count)
{
    QSet<QRadioButton *> done;
    if (count) *count = 0;
    auto walkShown = [&]() -> QString {
        for (const auto &g : groups(form)) {
            if (done.contains(g.first())) continue;
            done.insert(g.first());
            if (count) ++*count;
            if (const QString e = walk(g); !e.isEmpty()) return e;
        }
        return QString();
    };
    if (const QString e = walkShown(); !e.isEmpty()) return e;
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            if (const QString e = walkShown(); !e.isEmpty()) return e;
        }
    }
    return QString();
}

} // namespace radiokeys
