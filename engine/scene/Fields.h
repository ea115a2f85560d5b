#pragma once
// Visiting a component's field list (its `fields` member template) to load it from scene
// data and to remap references in a fresh clone. Plain records (a page, a sound group) list
// their fields the same way and nest inside lists.
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Component.h"

namespace engine {

class World;
struct OperationCall;

// Scene assets (sprites, clips, fonts) are shared, immutable and found by name.
template <class T>
using Asset = std::shared_ptr<const T>;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<std::shared_ptr<const T>> : std::true_type {};

// An enumeration that scenes name declares `std::span<const char* const> enumNames(E)`.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enumNames(e); };

template <class T, class V>
concept HasFields = requires(T& t, V& v) { t.fields(v); };

// Reads field values from scene data; the scene file reader implements the cursor.
class FieldLoader {
public:
    virtual ~FieldLoader() = default;

    template <class T>
    void operator()(const char* name, T& value) {
        if (!enter(name)) return;  // not given: the declared default stands
        read(value);
        leave();
    }

    template <class T>
    void read(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            readBool(value);
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(NamedEnum<T>, "an enum field needs enumNames(E)");
            int v = static_cast<int>(value);
            readEnum(v, enumNames(value));
            value = static_cast<T>(v);
        } else if constexpr (std::is_integral_v<T>) {
            long long v = 0;
            readInteger(v);
            value = static_cast<T>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            double v = 0;
            readNumber(v);
            value = static_cast<T>(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            readString(value);
        } else if constexpr (std::is_same_v<T, Vec2>) {
            readFloats({&value.x, &value.y});
        } else if constexpr (std::is_same_v<T, Vec3>) {
            readFloats({&value.x, &value.y, &value.z});
        } else if constexpr (std::is_same_v<T, Color>) {
            readColor(value);
        } else if constexpr (std::is_same_v<T, Rect>) {
            readFloats({&value.x, &value.y, &value.width, &value.height});
        } else if constexpr (std::is_same_v<T, Ref<Object>>) {
            Handle h;
            readObject(h);
            value.setHandle(h);
        } else if constexpr (IsRef<T>::value) {
            using C = std::remove_pointer_t<decltype(value.get())>;
            Handle h;
            readComponent(h, [](Object& o) -> Component* { return o.getComponent<C>(); }, C::kTypeName);
            value.setHandle(h);
        } else if constexpr (IsAsset<T>::value) {
            using A = typename T::element_type;
            value = findAsset<std::remove_const_t<A>>(readAssetName());
        } else if constexpr (IsVector<T>::value) {
            const std::size_t n = size();
            value.clear();
            value.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                enterIndex(i);
                read(value[i]);
                leave();
            }
        } else if constexpr (std::is_same_v<T, OperationCall>) {
            readOperationCall(value);
        } else if constexpr (HasFields<T, FieldLoader>) {
            beginRecord();
            value.fields(*this);
            endRecord();
        } else {
            static_assert(sizeof(T) == 0, "field type the scene reader does not know");
        }
    }

    // Ends the load with a message naming the file and the current place.
    [[noreturn]] virtual void fail(const std::string& what) = 0;

protected:
    virtual bool enter(const char* name) = 0;
    virtual void enterIndex(std::size_t i) = 0;
    virtual void leave() = 0;
    virtual std::size_t size() = 0;
    virtual void beginRecord() = 0;  // an object node: its unknown keys are errors
    virtual void endRecord() = 0;
    virtual void readBool(bool& v) = 0;
    virtual void readInteger(long long& v) = 0;
    virtual void readNumber(double& v) = 0;
    virtual void readString(std::string& v) = 0;
    virtual void readEnum(int& v, std::span<const char* const> names) = 0;
    virtual void readFloats(std::initializer_list<float*> parts) = 0;
    virtual void readColor(Color& c) = 0;
    virtual void readObject(Handle& h) = 0;
    virtual void readComponent(Handle& h, Component* (*pick)(Object&), std::string_view typeName) = 0;
    virtual std::string readAssetName() = 0;
    // A call of a control's list (Operations.h), checked against the target's operations.
    virtual void readOperationCall(OperationCall& call) = 0;
    virtual World& world() = 0;

    template <class A>
    std::shared_ptr<const A> findAsset(const std::string& name);
};

// Points references of a fresh clone that pointed into the template at the clone's parts.
class RefRemapper {
public:
    explicit RefRemapper(const std::unordered_map<std::uint64_t, Handle>& map) : map_(map) {}

    template <class T>
    void operator()(const char*, T& value) {
        visit(value);
    }

    template <class T>
    void visit(T& value) {
        if constexpr (IsRef<T>::value) {
            auto it = map_.find(key(value.handle()));
            if (it != map_.end()) value.setHandle(it->second);
        } else if constexpr (IsVector<T>::value) {
            if constexpr (!std::is_same_v<typename T::value_type, bool>)
                for (auto& e : value) visit(e);
        } else if constexpr (HasFields<T, RefRemapper>) {
            value.fields(*this);
        }
    }

    static std::uint64_t key(Handle h) { return (std::uint64_t{h.generation} << 32) | h.index; }

private:
    const std::unordered_map<std::uint64_t, Handle>& map_;
};

template <class Derived>
void Behaviour<Derived>::loadFields(FieldLoader& v) {
    static_cast<Derived*>(this)->fields(v);
}
template <class Derived>
void Behaviour<Derived>::remapRefs(RefRemapper& v) {
    static_cast<Derived*>(this)->fields(v);
}

}  // namespace engine

#include "engine/scene/Assets.h"

template <class A>
std::shared_ptr<const A> engine::FieldLoader::findAsset(const std::string& name) {
    auto a = assetsOf(world()).template find<A>(name);
    if (!a) fail("no asset named \"" + name + "\"");
    return a;
}

// Behaviour<T>'s operation hooks, which need the named enumerations above.
#include "engine/scene/Operations.h"
