#pragma once
// The search window. Created at start-up and alive for the whole run.
#include <QWidget>

class Tetsi_form : public QWidget {
    Q_OBJECT
public:
    explicit Tetsi_form(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("etsi_form")); }
};

extern Tetsi_form *etsi_form;
