#pragma once
// The choose-details window. Created at start-up and alive for the whole run.
#include <QWidget>

class Tvalitse_oikea_form : public QWidget {
    Q_OBJECT
public:
    explicit Tvalitse_oikea_form(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("valitse_oikea_form")); }
};

extern Tvalitse_oikea_form *valitse_oikea_form;
