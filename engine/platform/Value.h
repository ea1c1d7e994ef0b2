#pragma once
// A dynamically typed value as the property-list reader returns it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace ve {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { None, Bool, Integer, Float, String, Vector, Map };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(double v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::None; }
    // Conversions never fail: a wrong type gives 0 / false / "" / empty.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asString() const;
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

private:
    Type type_ = Type::None;
    bool b_ = false;
    double n_ = 0;
    std::string s_;
    std::shared_ptr<ValueVector> vec_;
    std::shared_ptr<ValueMap> map_;
};

// Property lists (XML, as written by the usual editors): <dict>, <array>,
// <string>, <integer>, <real>, <true/>, <false/>. Missing or malformed input
// gives an empty map and one log line.
ValueMap readPlistFile(const std::string& path);
ValueMap readPlistString(const std::string& xml);

// "{x, y}" → Vec2; malformed text gives (0, 0).
Vec2 pointFromString(const std::string& text);

} // namespace ve
