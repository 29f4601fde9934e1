#pragma once
// Plain-data records of the simulation.
//
// Every record type (game, fighter, move, grapple, projectile, input, ...) lists its fields
// once, in record order, through a member template
//
//     template <class V> void visit(V& v) { v("x", x); v("y", y); ... }
//
// and every generic operation is written against that list: the full-state serializer and
// adopter, the state checksum, and the field tables the page uses to read records live.
// A visitor is called as v(name, member) where member is one of
//   double, bool, std::string, another record (has visit), Nullable<record>,
//   FixedList<record-or-double, N>, std::array<record, N> (a list of fixed length, such as the
//   game's two fighters), StringMap<double, N>.
// Numbers are doubles throughout (see docs/architecture.md); missing numbers are 0 and
// missing flags false.
#include <array>
#include <cstddef>
#include <string>

namespace zorv {

// A list with a fixed capacity that never touches the heap; pushing onto a full list drops
// the oldest entry (histories keep "the last N").
template <class T, std::size_t N>
class FixedList {
public:
    static constexpr std::size_t capacity = N;
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + count_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + count_; }
    T& front() { return items_[0]; }
    T& back() { return items_[count_ - 1]; }
    void clear() { count_ = 0; }
    void push_back(const T& item) {
        if (count_ == N) eraseAt(0);
        items_[count_++] = item;
    }
    void eraseAt(std::size_t i) {
        for (std::size_t k = i + 1; k < count_; ++k) items_[k - 1] = items_[k];
        --count_;
    }
    void resize(std::size_t n) { count_ = n < N ? n : N; }

private:
    std::array<T, N> items_{};
    std::size_t count_ = 0;
};

// A record that may be null (the fighter's attack, buffer, throw window, the grapple, ...).
template <class T>
struct Nullable {
    bool present = false;
    T value{};
    explicit operator bool() const { return present; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
    T& operator*() { return value; }
    const T& operator*() const { return value; }
    void set(const T& v) { value = v; present = true; }
    // Copy-assigns a blank value so that string members keep their storage (no heap traffic
    // when the record is filled again).
    void reset() {
        static const T blank{};
        value = blank;
        present = false;
    }
};

// A small string-keyed map of numbers with fixed capacity (e.g. the double-tap frames by
// direction). Insertion order is kept so that serialization is stable.
template <class T, std::size_t N>
struct StringMap {
    struct Entry {
        std::string key;
        T value{};
    };
    FixedList<Entry, N> entries;
    T* find(const std::string& key) {
        for (auto& e : entries) if (e.key == key) return &e.value;
        return nullptr;
    }
    void set(const std::string& key, const T& value) {
        if (T* p = find(key)) { *p = value; return; }
        entries.push_back(Entry{key, value});
    }
    void clear() { entries.clear(); }
};

}  // namespace zorv
