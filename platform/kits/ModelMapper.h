#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

// The JSON-to-model mapper. A reply model declares its fields once, in a
// static member function:
//
//   class ZVLoginModel : public ZVBaseModel {
//    public:
//     std::string uid;
//     int64_t groupid = 0;
//     static void describeFields(zv::ModelFields<ZVLoginModel>& f) {
//       f.inherit<ZVBaseModel>();
//       f.field("uid", &ZVLoginModel::uid);
//       f.field("group_id", &ZVLoginModel::groupid);  // key rename
//       f.field("data.avatar", &ZVLoginModel::avatar); // key path into a nested object
//     }
//   };
//   auto model = zv::ModelMapper::objectWithKeyValues<ZVLoginModel>(replyBytes);
//
// Member types: bool, integers, floating point, enums, std::string,
// nlohmann::json (taken as it stands), std::optional of those, nested models
// (std::shared_ptr<M> or M by value) and std::vector of any of them (the
// array's element class is the vector's element type).
//
// Conversions are lenient, as the server's replies need: "01" -> 1, "3.5" ->
// 3.5, 7 -> "7", "1"/"0"/"true"/"false"/"yes"/"no" -> bool, true -> 1; a
// number out of the member's range is clamped. A missing key, null, or a
// value that cannot be converted leaves the member's default. Array elements
// that cannot be converted are skipped. Nothing here throws on bad input.
namespace zv {

template <class T>
class ModelFields;

namespace model_detail {

std::optional<int64_t> asInteger(const nlohmann::json& value);
std::optional<uint64_t> asUnsigned(const nlohmann::json& value);
std::optional<double> asDouble(const nlohmann::json& value);
std::optional<bool> asBool(const nlohmann::json& value);
std::optional<std::string> asString(const nlohmann::json& value);
// An object or array, also from its JSON text; else null.
nlohmann::json asContainer(const nlohmann::json& value);
// The value at a dotted key path, or nullptr.
const nlohmann::json* find(const nlohmann::json& object, const std::string& keyPath);
nlohmann::json parse(const void* data, size_t size);

template <class T>
concept Model = std::is_class_v<T> && requires(ModelFields<T>& f) { T::describeFields(f); };

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};

template <class T>
void fill(T& object, const nlohmann::json& values);

// Converts one JSON value into out; false leaves out untouched.
template <class M>
bool convert(const nlohmann::json& value, M& out) {
  if (value.is_null()) return false;
  if constexpr (std::is_same_v<M, bool>) {
    auto v = asBool(value);
    if (v) out = *v;
    return v.has_value();
  } else if constexpr (std::is_enum_v<M>) {
    std::underlying_type_t<M> raw{};
    if (!convert(value, raw)) return false;
    out = static_cast<M>(raw);
    return true;
  } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
    auto v = asInteger(value);
    if (!v) return false;
    const int64_t clamped = std::clamp<int64_t>(*v, std::numeric_limits<M>::min(), std::numeric_limits<M>::max());
    out = static_cast<M>(clamped);
    return true;
  } else if constexpr (std::is_integral_v<M>) {
    auto v = asUnsigned(value);
    if (!v) return false;
    out = static_cast<M>(std::min<uint64_t>(*v, std::numeric_limits<M>::max()));
    return true;
  } else if constexpr (std::is_floating_point_v<M>) {
    auto v = asDouble(value);
    if (!v) return false;
    const double limit = static_cast<double>(std::numeric_limits<M>::max());
    out = static_cast<M>(std::clamp(*v, -limit, limit));
    return true;
  } else if constexpr (std::is_same_v<M, std::string>) {
    auto v = asString(value);
    if (v) out = std::move(*v);
    return v.has_value();
  } else if constexpr (std::is_same_v<M, nlohmann::json>) {
    out = value;
    return true;
  } else if constexpr (IsOptional<M>::value) {
    typename M::value_type inner{};
    if (!convert(value, inner)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (IsSharedPtr<M>::value) {
    using E = typename M::element_type;
    static_assert(Model<E>, "a shared_ptr member must point to a model with describeFields");
    nlohmann::json object = asContainer(value);
    if (!object.is_object()) return false;
    auto made = std::make_shared<E>();
    fill(*made, object);
    out = std::move(made);
    return true;
  } else if constexpr (IsVector<M>::value) {
    nlohmann::json array = asContainer(value);
    if (!array.is_array()) return false;
    M result;
    for (const auto& element : array) {
      typename M::value_type item{};
      if (convert(element, item)) result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  } else {
    static_assert(Model<M>, "unsupported member type");
    nlohmann::json object = asContainer(value);
    if (!object.is_object()) return false;
    M made{};
    fill(made, object);
    out = std::move(made);
    return true;
  }
}

}  // namespace model_detail

// The field table of one model class.
template <class T>
class ModelFields {
 public:
  using Setter = std::function<void(T& object, const nlohmann::json& values)>;

  // The member is filled from the key (a dotted key path reaches into nested objects).
  template <class M, class C>
  ModelFields& field(const std::string& key, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the model or a base of it");
    setters_.push_back([key, member](T& object, const nlohmann::json& values) {
      if (const nlohmann::json* value = model_detail::find(values, key)) {
        model_detail::convert(*value, static_cast<C&>(object).*member);
      }
    });
    return *this;
  }

  // Takes over the fields a base model declares.
  template <class B>
  ModelFields& inherit() {
    static_assert(std::is_base_of_v<B, T> && model_detail::Model<B>);
    ModelFields<B> base;
    B::describeFields(base);
    for (auto& setter : base.setters()) {
      setters_.push_back([setter](T& object, const nlohmann::json& values) { setter(static_cast<B&>(object), values); });
    }
    return *this;
  }

  const std::vector<Setter>& setters() const { return setters_; }

 private:
  std::vector<Setter> setters_;
};

namespace model_detail {

template <class T>
const ModelFields<T>& tableOf() {
  static const ModelFields<T> table = [] {
    ModelFields<T> fields;
    T::describeFields(fields);
    return fields;
  }();
  return table;
}

template <class T>
void fill(T& object, const nlohmann::json& values) {
  if (!values.is_object()) return;
  for (const auto& setter : tableOf<T>().setters()) setter(object, values);
}

}  // namespace model_detail

class ModelMapper {
 public:
  // A model from a JSON object, or from JSON text held in a string value; nullptr otherwise.
  template <class T>
  static std::shared_ptr<T> objectWithKeyValues(const nlohmann::json& keyValues) {
    nlohmann::json object = model_detail::asContainer(keyValues);
    if (!object.is_object()) return nullptr;
    auto made = std::make_shared<T>();
    model_detail::fill(*made, object);
    return made;
  }
  // A model from reply bytes (UTF-8 JSON text); nullptr when they are not a JSON object.
  template <class T>
  static std::shared_ptr<T> objectWithKeyValues(const std::vector<uint8_t>& data) {
    return objectWithKeyValues<T>(model_detail::parse(data.data(), data.size()));
  }
  template <class T>
  static std::shared_ptr<T> objectWithJSONString(const std::string& text) {
    return objectWithKeyValues<T>(model_detail::parse(text.data(), text.size()));
  }
  // One model per object of the array, in order; other elements are skipped.
  template <class T>
  static std::vector<std::shared_ptr<T>> objectArrayWithKeyValuesArray(const nlohmann::json& array) {
    std::vector<std::shared_ptr<T>> out;
    model_detail::convert(array, out);
    return out;
  }
  // Fills an existing object from the values present.
  template <class T>
  static void setKeyValues(T& object, const nlohmann::json& keyValues) {
    model_detail::fill(object, model_detail::asContainer(keyValues));
  }
};

}  // namespace zv
