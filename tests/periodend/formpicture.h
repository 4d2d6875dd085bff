#pragma once
// A picture of a form for looking at it, when MV_SHOT_DIR names a folder.
#include <QString>
#include <QWidget>

inline void saveFormPicture(QWidget *form, const QString &name)
{
    const QString dir = qEnvironmentVariable("MV_SHOT_DIR");
    if (!dir.isEmpty()) form->grab().save(dir + u'/' + name);
}
