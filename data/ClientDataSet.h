#pragma once

#include "data/Field.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataPacket;

enum class PacketFormat
{
    Binary,
    Xml
};

// An in-memory dataset loaded from or saved to a data packet file.
// Every failure (unreadable file, missing field, wrong state) throws DataSetError.
// Moves of the current record emit afterScroll(), also moves made by the program;
// disableControls() only tells the views to stop repainting.
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    using Bookmark = qint64; // identifies a record across filter and index changes

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // Persistent fields, defined while the dataset is closed; createDataSet() opens with them.
    void addFieldDef(const QString& name, FieldType type, int size = 0);
    void clearFieldDefs();
    void createDataSet(); // throws when already open

    void loadFromFile(const QString& fileName); // either packet form, detected from the content
    void saveToFile(const QString& fileName, PacketFormat format = PacketFormat::Binary) const;
    void close();
    bool isActive() const;

    // The packet behind the open dataset (fields, params, every record whatever the filter), for the tools.
    const DataPacket& packet() const; // throws when closed
    DataPacket takePacket(); // hands the packet over without a copy (a pending edit is posted) and closes
    void openPacket(DataPacket packet); // opens on an already read packet; throws when it holds a nested table
    State state() const;

    // Fields. ADT fields are not listed; their children are ordinary fields. Field objects live while the
    // dataset is open; display settings of fields made by createDataSet() are kept across close().
    const std::vector<std::unique_ptr<Field>>& fields() const;
    // A field by name, blanks around it and case ignored. The Latin-1 forms take the names the program
    // itself spells (ProcessRecord's) and build no QString.
    Field& fieldByName(const QString& name) const; // throws for an unknown name
    Field& fieldByName(QLatin1StringView name) const;
    Field* findField(const QString& name) const; // nullptr for an unknown name
    Field* findField(QLatin1StringView name) const;
    int fieldCount() const;

    // Order and filter
    void setIndexFieldNames(const QString& names); // "NRO_LOTE; NRO_ITEM"
    QString indexFieldNames() const;
    void setFilter(const QString& expression); // "FIELD = value"; anything else throws when applied
    QString filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // Navigation among the visible records (filter applied, index order)
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const; // one-based; 0 when empty
    void setRecNo(int recNo); // one-based, moves and fires afterScroll
    int recordCount() const; // visible records
    bool locate(const QString& fieldName, const QVariant& value);
    bool locate(QLatin1StringView fieldName, const QVariant& value);

    // Editing
    void append();
    void edit();
    void post();
    void cancel();
    // Gives every visible record the same texts (fields[i] takes texts[i]), with the stored result of an edit,
    // setAsString and post of each record in turn, in the view's order at the call: one new version each and its
    // log entry. The texts are converted and checked once, on the first record; an error there changes nothing.
    // The current record stays; views are told once.
    void setEveryRecord(const QList<Field*>& fields, const QStringList& texts);

    // Bookmarks
    Bookmark getBookmark() const;
    void gotoBookmark(Bookmark bookmark);
    void freeBookmark(Bookmark bookmark);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // For views: the value of a field in a visible record without moving the current record.
    QVariant valueAt(int row, int fieldIndex) const; // row is zero-based among visible records

signals:
    void afterScroll();
    void layoutChanged(); // opened, closed, filter or index changed, records added
    void recordChanged(int row); // a posted record (zero-based visible row)
    void controlsEnabled(); // enableControls() brought the count back to zero

private:
    bool locate(const Field& field, const QVariant& value);

    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;
};
