#pragma once
// Cards as JSON objects keyed by the field names of TKortti, and the working
// set-up of the headless collection tools.
#include "core/database_code.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

QJsonObject kortti_jsoniksi(const TKortti &k);
// Fields missing from the object keep the values of a new card.
std::unique_ptr<TKortti> kortti_jsonista(const QJsonObject &o);

// A fresh program home in a temporary folder, made current, with the
// language texts loaded; every message box goes to stderr, one per line.
class Tyokoti {
public:
    Tyokoti();
    ~Tyokoti();
    bool kunnossa() const { return m_dir.isValid(); }
    QString polku() const { return m_dir.path(); }
    // Whether an error box or a plain message was shown.
    static bool virheita();

private:
    QTemporaryDir m_dir;
};
