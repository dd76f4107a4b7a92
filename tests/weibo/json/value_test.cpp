#include "weibo/json/codec.h"

#include "support/environment.h"

#include <gtest/gtest.h>

namespace weibo {
namespace {

std::string thrownBy(const std::function<void()> &misuse) {
    try {
        misuse();
    } catch (const std::logic_error &error) {
        return error.what();
    }
    return {};
}

TEST(JsonValue, ParsedContainersRefuseChangesAtEveryDepth) {
    WBJsonDictionary root = *objectFromJSONString(R"({"a":[1]})")->dictionary();
    WBJsonArray inner = *root.objectForKey("a")->array();
    EXPECT_EQ(
        thrownBy([&] { root.setObject(1, "b"); }),
        "*** -[WBJsonDictionary setObject:forKey:]: mutating method sent to immutable object");
    EXPECT_THROW(root.removeObjectForKey("a"), std::logic_error);
    EXPECT_THROW(inner.addObject(2), std::logic_error);
    EXPECT_THROW(inner.removeObjectAtIndex(0), std::logic_error);
    EXPECT_THROW(inner.replaceObjectAtIndex(0, 2), std::logic_error);
    EXPECT_EQ(*JSONData(root), R"({"a":[1]})");
}

TEST(JsonValue, MutableContainersAreEditedInPlace) {
    WBJsonDictionary root =
        *mutableObjectFromJSONString(R"({"a":[1,2],"b":0,"c":0})")->dictionary();
    WBJsonArray inner = *root.objectForKey("a")->array();
    inner.insertObject("x", 1);
    inner.removeObjectAtIndex(0);
    inner.replaceObjectAtIndex(1, nullptr);
    inner.addObject(true);
    root.removeObjectForKey("b");
    root.setObject(2.5, "c");
    root.setObject(-1, "d");
    EXPECT_EQ(*JSONData(root), R"({"a":["x",null,true],"c":2.5,"d":-1})");

    EXPECT_EQ(thrownBy([&] { inner.insertObject(0, 4); }),
              "*** -[WBJsonArray insertObject:atIndex:]: index (4) beyond bounds (4)");
    EXPECT_THROW(inner.objectAtIndex(3), std::out_of_range);
    EXPECT_THROW(inner.getObjects(1, size_t(-1)), std::out_of_range);
    EXPECT_EQ(inner.getObjects(2, 1).front(), true);
}

TEST(JsonValue, ADictionaryFindsItsKeysAsItGrowsAndShrinks) {
    WBJsonDictionary dictionary;
    for (int key = 0; key < 200; ++key)
        dictionary.setObject(key, QString::number(key));
    for (int removed = 0; removed < 200; ++removed) {
        for (int key = 0; key < 200; key += 7) {
            const WBJsonValue *value = dictionary.objectForKey(QString::number(key));
            ASSERT_TRUE(key < removed ? !value : value && *value == key) << key;
        }
        dictionary.removeObjectForKey(QString::number(removed));
    }
    EXPECT_EQ(dictionary.count(), 0u);
}

TEST(JsonValue, CopiesAreIndependent) {
    const WBJsonArray parsed = *objectFromJSONString("[1]")->array();
    EXPECT_EQ(&parsed.copy().objectAtIndex(0), &parsed.objectAtIndex(0));
    WBJsonArray editable = parsed.mutableCopy();
    const WBJsonArray snapshot = editable.copy();
    editable.addObject(2);
    EXPECT_EQ(parsed.count(), 1u);
    EXPECT_EQ(snapshot, parsed);
    EXPECT_FALSE(snapshot.isMutable());

    const WBJsonDictionary dictionary = *objectFromJSONString(R"({"a":1,"b":2})")->dictionary();
    WBJsonDictionary reordered = dictionary.mutableCopy();
    reordered.removeObjectForKey("a");
    EXPECT_NE(reordered, dictionary);
    reordered.setObject(1, "a");
    EXPECT_EQ(reordered.copy(), dictionary);
}

TEST(JsonValue, AChangeDuringALoopIsNoticed) {
    WBJsonArray array({1, 2});
    EXPECT_THROW(for (const WBJsonValue &object : array) array.addObject(object), std::logic_error);
}

} // namespace
} // namespace weibo
