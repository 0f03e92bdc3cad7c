#pragma once
// The object type of decoded JSON: keys in the order they came, found through a
// hash index, so that decoding an object and reading its keys stay linear in
// its size however many keys a hostile answer sends.
//
// Entries live in one vector of (key, value) pairs. Both halves move without
// throwing, so the vector moves its entries when it grows instead of copying
// whole subtrees. The index (positions by key hash, open addressing) is built
// once an object has a handful of keys; below that a plain scan is faster.
// Keys are hashed with a per-run random seed (jsonKeyHash), so an answer
// cannot be built to make every key collide.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The seeded hash of a key; defined in json.cpp.
std::size_t jsonKeyHash(std::string_view key) noexcept;

template <class Key, class T, class IgnoredLess = void, class IgnoredAllocator = void> class JsonObjectMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using Container = std::vector<value_type>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    // Keys compare by equality; any text view of a key finds it.
    using key_compare = std::equal_to<>;

    // Objects smaller than this are scanned; from this size on they are indexed.
    static constexpr size_type indexFrom = 8;

    JsonObjectMap() = default;
    template <class It> JsonObjectMap(It first, It last) {
        for (; first != last; ++first)
            emplace(first->first, first->second);
    }
    JsonObjectMap(std::initializer_list<value_type> init)
        : JsonObjectMap(init.begin(), init.end()) {}

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    const_iterator cbegin() const noexcept { return entries_.cbegin(); }
    const_iterator cend() const noexcept { return entries_.cend(); }

    size_type size() const noexcept { return entries_.size(); }
    size_type max_size() const noexcept { return std::min<size_type>(entries_.max_size(), UINT32_MAX - 1); }
    bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept {
        entries_.clear();
        slots_.clear();
    }
    void reserve(size_type n) { entries_.reserve(n); }

    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    iterator find(const K& key) {
        const size_type at = _position(key);
        return at == npos ? end() : begin() + difference_type(at);
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const_iterator find(const K& key) const {
        const size_type at = _position(key);
        return at == npos ? end() : begin() + difference_type(at);
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    size_type count(const K& key) const {
        return _position(key) == npos ? 0 : 1;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    bool contains(const K& key) const {
        return _position(key) != npos;
    }

    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    T& at(const K& key) {
        const size_type position = _position(key);
        if (position == npos)
            throw std::out_of_range("key not found");
        return entries_[position].second;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const T& at(const K& key) const {
        const size_type position = _position(key);
        if (position == npos)
            throw std::out_of_range("key not found");
        return entries_[position].second;
    }

    // The entry for `key`, added at the end when absent; an existing entry keeps
    // its place and its value.
    template <class K, class... Args> std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        const std::string_view view(key);
        const bool indexed = entries_.size() + 1 >= indexFrom; // once this entry is in
        const std::size_t hash = indexed ? jsonKeyHash(view) : 0;
        const size_type existing = entries_.size() >= indexFrom ? _probe(view, hash) : _scan(view);
        if (existing != npos)
            return {begin() + difference_type(existing), false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        if (indexed) {
            if (slots_.empty() || entries_.size() * 2 > slots_.size())
                _rebuild();
            else
                _place(hash, std::uint32_t(entries_.size()));
        }
        return {std::prev(end()), true};
    }
    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(std::move(value.first), std::move(value.second));
    }
    template <class It> void insert(It first, It last) {
        for (; first != last; ++first)
            insert(*first);
    }

    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key)).first->second;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const T& operator[](const K& key) const {
        return at(key);
    }

    // Erasing keeps the order of the other entries; positions move, so the index
    // is built again on the next lookup.
    iterator erase(const_iterator first, const_iterator last) {
        const auto offset = first - cbegin();
        entries_.erase(first, last);
        slots_.clear();
        return begin() + offset;
    }
    iterator erase(const_iterator position) { return erase(position, std::next(position)); }
    iterator erase(iterator position) { return erase(const_iterator(position)); }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view> &&
                                            !std::is_convertible_v<const K&, const_iterator>,
                                        int> = 0>
    size_type erase(const K& key) {
        const size_type position = _position(key);
        if (position == npos)
            return 0;
        erase(cbegin() + difference_type(position));
        return 1;
    }

    void swap(JsonObjectMap& other) noexcept {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
    }

    // Equal when the same entries come in the same order, as for JSON text.
    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) {
        return a.entries_ == b.entries_;
    }
    friend bool operator!=(const JsonObjectMap& a, const JsonObjectMap& b) { return !(a == b); }
    friend auto operator<=>(const JsonObjectMap& a, const JsonObjectMap& b) {
        return a.entries_ <=> b.entries_;
    }

private:
    static constexpr size_type npos = size_type(-1);

    size_type _position(std::string_view key) const {
        return entries_.size() >= indexFrom ? _probe(key, jsonKeyHash(key)) : _scan(key);
    }

    size_type _scan(std::string_view key) const {
        for (size_type k = 0; k < entries_.size(); ++k)
            if (std::string_view(entries_[k].first) == key)
                return k;
        return npos;
    }

    size_type _probe(std::string_view key, std::size_t hash) const {
        if (slots_.empty())
            _rebuild();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0)
                return npos;
            if (std::string_view(entries_[held - 1].first) == key)
                return held - 1;
        }
    }

    void _place(std::size_t hash, std::uint32_t held) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = held;
    }

    void _rebuild() const {
        std::size_t capacity = 16;
        while (capacity < entries_.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
        for (size_type k = 0; k < entries_.size(); ++k)
            _place(jsonKeyHash(entries_[k].first), std::uint32_t(k + 1));
    }

    Container entries_;
    // Positions + 1 by hash; 0 is a free slot. Empty while the object is small
    // or after an erase.
    mutable std::vector<std::uint32_t> slots_;
};
