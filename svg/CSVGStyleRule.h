#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One class rule of a style sheet: the class name and its declarations.
class CSVGStyleRule
{
public:
    CSVGStyleRule();

    CSVGStyleRule *clone() const;
    QString selector() const { return m_className; }
    void setSelector(const QString &className) { m_className = className; }
    QString bodyText() const { return m_bodyText; }
    // A null text leaves the rule as it is; any other text replaces the declarations.
    void setBodyText(const QString &text);
    const QMap<QString, QString> &properties() const { return m_properties; }
    // Takes a fresh time-stamped class name and records old -> new in the map.
    void renameUnique(QMap<QString, QString> &renames);
    void replaceReference(const QString &oldId, const QString &newId);
    QStringList referencedIds() const;

private:
    QMap<QString, QString> m_properties;
    QString m_className;
    QString m_bodyText;
};
