/*
 * Declares the dialog; its constructor sets up everything it shows.
 */
#pragma once
// Dialog 100: "About Figura".

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};
