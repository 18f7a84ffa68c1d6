#pragma once
// The sort window. Created at start-up and alive for the whole run.
#include <QWidget>

class TSort_Form : public QWidget {
    Q_OBJECT
public:
    explicit TSort_Form(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("Sort_Form")); }
};

extern TSort_Form *Sort_Form;
