#pragma once
// The settings dialog, a view over the settings store. Created at start-up
// and alive for the whole run.
#include <QWidget>

class Tasetukset_form : public QWidget {
    Q_OBJECT
public:
    explicit Tasetukset_form(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("asetukset_form")); }
};

extern Tasetukset_form *asetukset_ikkuna;
