#pragma once

#include "data/ClientDataSet.h"

#include <exception>

// Guards for the state of a dataset that a pass over its records changes for a while: each puts back what it
// changed when it goes out of scope, on a normal exit and when an exception leaves the scope alike. Declared in
// this order (controls, record, filter), they restore in the reverse one: the filter first, so that the record
// kept is among the visible ones again, then the record, then the views, which are told once.
//
// A failure while putting the state back is thrown on a normal exit; while another exception is on its way it is
// dropped, and that exception, the cause, is the one reported.
class DataSetGuard
{
public:
    DataSetGuard(const DataSetGuard&) = delete;
    DataSetGuard& operator=(const DataSetGuard&) = delete;

protected:
    explicit DataSetGuard(ClientDataSet& dataSet)
        : m_dataSet(dataSet)
        , m_exceptions(std::uncaught_exceptions())
    {
    }
    ~DataSetGuard() = default;

    template<typename Step>
    void restore(Step step) noexcept(false)
    {
        if (std::uncaught_exceptions() == m_exceptions) {
            step();
            return;
        }
        try {
            step();
        } catch (...) {
            // the exception already on its way is the one to report
        }
    }

    ClientDataSet& m_dataSet;

private:
    int m_exceptions;
};

// The views of the dataset do not follow its moves while the guard lives (disableControls/enableControls).
class ControlsDisabled : public DataSetGuard
{
public:
    explicit ControlsDisabled(ClientDataSet& dataSet)
        : DataSetGuard(dataSet)
    {
        m_dataSet.disableControls();
    }
    ~ControlsDisabled() noexcept(false)
    {
        restore([this] { m_dataSet.enableControls(); });
    }
};

// The current record comes back when the guard ends (a bookmark).
class RecordKept : public DataSetGuard
{
public:
    explicit RecordKept(ClientDataSet& dataSet)
        : DataSetGuard(dataSet)
        , m_bookmark(dataSet.getBookmark())
    {
    }
    ~RecordKept() noexcept(false)
    {
        restore([this] {
            m_dataSet.gotoBookmark(m_bookmark);
            m_dataSet.freeBookmark(m_bookmark);
        });
    }

private:
    ClientDataSet::Bookmark m_bookmark;
};

// Every record is visible while the guard lives; the filter (its expression, and whether it was on) comes back when
// it ends.
class FilterLifted : public DataSetGuard
{
public:
    explicit FilterLifted(ClientDataSet& dataSet)
        : DataSetGuard(dataSet)
        , m_expression(dataSet.filter())
        , m_filtered(dataSet.filtered())
    {
        m_dataSet.setFiltered(false);
    }
    ~FilterLifted() noexcept(false)
    {
        restore([this] {
            m_dataSet.setFilter(m_expression);
            m_dataSet.setFiltered(m_filtered);
        });
    }

private:
    QString m_expression;
    bool m_filtered;
};
