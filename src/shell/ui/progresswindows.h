#pragma once
// The windows that show the progress and please-wait states (shell/progress.h). The GUI
// interaction installs ProgressWindowFactory; without it the states stay headless.
#include "shell/progress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace mv {

// A small turning mark that tells the user the program is busy (250 ms steps).
class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget *parent = nullptr);
    void setRunning(bool running);
    bool isRunning() const;
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};

// The progress window; Esc in it reaches TProgressForm::keyPressed.
class ProgressFormWindow : public QWidget, public ProgressView {
    Q_OBJECT
public:
    explicit ProgressFormWindow(TProgressForm &form);
    void refresh() override;

    QLabel *label() const { return m_label; }
    QProgressBar *bar() const { return m_bar; }
    BusyAnimation *animation() const { return m_animation; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TProgressForm &m_form;
    BusyAnimation *m_animation;
    QLabel *m_firstLabel;
    QLabel *m_secondLabel;
    QProgressBar *m_secondBar;
    QLabel *m_label;
    QProgressBar *m_bar;
    bool m_wasVisible = false;
};

// The please-wait window: a fixed text and a bar, without a border. Over a modal form it
// belongs to that form (the window manager keeps the form above windows of no owner). One that
// stops on Esc takes the keyboard while it stands (Esc reaches WaitWindowKeyPressed).
class WaitWindow : public QWidget {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *owner = nullptr, WaitKeys keys = WaitKeys::None);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    WaitKeys m_keys;
};

// The please-wait window's state view: the window, freed with the view unless its owner
// form went first and took it along.
class WaitWindowView final : public ProgressView {
public:
    WaitWindowView();
    ~WaitWindowView() override;
    void refresh() override;

private:
    QPointer<WaitWindow> m_window;
};

class ProgressWindowFactory final : public ProgressViewFactory {
public:
    std::unique_ptr<ProgressView> createProgressView(TProgressForm &form) override;
    std::unique_ptr<ProgressView> createWaitView() override;
};

} // namespace mv
