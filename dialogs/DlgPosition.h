/*
 * Declares a dialog that is filled by setDocument and read through its child widgets.
 */
#pragma once

#include <QDialog>
#include <QJsonArray>

class CSVGDocument;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The selected pieces as thumbnails beside the list of built-in and custom positions.
class DlgPosition : public QDialog
{
    Q_OBJECT
public:
    explicit DlgPosition(QWidget *parent = nullptr);

    void setDocument(CSVGDocument *document);

    // The dialog keeps ownership of the widgets returned here, so they must not be deleted or used
    // after it is gone.
    QListWidget *positionList() const { return m_list; }
    QTreeWidget *pieceTree() const { return m_tree; }
    QPushButton *customizeButton() const { return m_customize; }

signals:
    void customPostionsChanged(QJsonArray positions);

public slots:
    void onCustomize();

private:
    // Not owned; while it is null, onCustomize does nothing.
    CSVGDocument *m_document = nullptr;
    QPushButton *m_customize = nullptr;
    QListWidget *m_list = nullptr;
    QTreeWidget *m_tree = nullptr;
};
