// SPDX-License-Identifier: Apache-2.0
// "About...": the product, its version and copyright, links to the home
// page and to the support address, and the legal notice.
#pragma once

#include <QDialog>

class AboutBox : public QDialog {
    Q_OBJECT

public:
    // homepage: the address the workspace's settings name.
    explicit AboutBox(const QString &homepage, QWidget *parent = nullptr);

    // Shows the box once, modally.
    static void showAbout(QWidget *parent, const QString &homepage);

    QString homepage() const { return homepage_; }

private:
    void openAddress(const QUrl &url);

    QString homepage_;
};
