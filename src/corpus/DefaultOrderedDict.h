// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

// A map that keeps its entries in the order their keys were first inserted.
// Assigning to a present key replaces the value in place. Reading a missing
// key stores and returns the factory's value as the last entry, or fails like
// any missing key when the map has no factory.
template <class Key, class Value>
class DefaultOrderedDict
{
public:
    using Entry = std::pair<Key, Value>;
    using Factory = std::function<Value()>;

    DefaultOrderedDict() = default;

    // Refuses a factory that cannot be called.
    explicit DefaultOrderedDict(Factory factory) : default_factory(std::move(factory))
    {
        if (!default_factory) {
            throw std::invalid_argument("first argument must be callable");
        }
    }

    void assign(const Key &key, Value value)
    {
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            entries[*found].second = std::move(value);
            return;
        }
        index.insert(key, entries.size());
        entries.emplace_back(key, std::move(value));
    }

    bool contains(const Key &key) const { return index.contains(key); }

    // The value under `key`; a missing key takes the factory's value first.
    Value &operator[](const Key &key)
    {
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            return entries[*found].second;
        }
        if (!default_factory) {
            throw std::out_of_range("key not in the map");
        }
        assign(key, default_factory());
        return entries.back().second;
    }

    const Value &at(const Key &key) const
    {
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            throw std::out_of_range("key not in the map");
        }
        return entries[*found].second;
    }

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    typename std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries.end(); }

private:
    Factory default_factory;
    std::vector<Entry> entries;
    QHash<Key, size_t> index;
};
