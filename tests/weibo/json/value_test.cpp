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

TEST(JsonValue, ParsedContainersOfEverySizeGrowAndShrinkLikeAList) {
    // Sizes on both sides of each step of the room that a container keeps beside itself. Long
    // texts, so that an element moved badly from one buffer to the next loses its bytes.
    const auto text = [](int index) {
        return QString("element %1 of a long enough text").arg(index);
    };
    for (const int size : {0, 1, 2, 3, 4, 5, 8, 9, 16, 17, 40}) {
        QVariantList list;
        QVariantMap map;
        QStringList arrayText, objectText;
        for (int index = 0; index < size; ++index) {
            list.append(text(index));
            map.insert(QString::number(index), text(index));
            arrayText.append('"' + text(index) + '"');
            objectText.append(QString(R"("%1":"%2")").arg(index).arg(text(index)));
        }
        WBJsonArray array = *mutableObjectFromJSONString('[' + arrayText.join(',') + ']')->array();
        WBJsonDictionary dictionary =
            *mutableObjectFromJSONString('{' + objectText.join(',') + '}')->dictionary();
        const WBJsonArray arraySnapshot = array.copy();
        const WBJsonDictionary dictionarySnapshot = dictionary.copy();
        for (int index = size; index < size + 20; ++index) {
            array.addObject(text(index));
            list.append(text(index));
            dictionary.setObject(text(index), QString::number(index));
            map.insert(QString::number(index), text(index));
        }
        for (int index = 0; index < size + 20; index += 3) {
            array.removeObjectAtIndex(0);
            list.removeFirst();
            dictionary.removeObjectForKey(QString::number(index));
            map.remove(QString::number(index));
        }
        EXPECT_EQ(WBJsonValue(array).toVariant(), list) << size;
        EXPECT_EQ(WBJsonValue(dictionary).toVariant(), map) << size;
        EXPECT_EQ(arraySnapshot.count(), size_t(size));
        EXPECT_EQ(dictionarySnapshot.count(), size_t(size));
        if (size > 0) {
            EXPECT_EQ(arraySnapshot.objectAtIndex(size - 1).string(), text(size - 1));
            EXPECT_EQ(dictionarySnapshot.objectForKey("0")->string(), text(0));
        }
    }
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

TEST(JsonValue, AHandleThatWasMovedFromRefusesUseButTakesANewValue) {
    WBJsonArray array({1});
    WBJsonDictionary dictionary({{WBJsonString("a"), 1}});
    WBJsonValue value(WBJsonArray({2}));
    const WBJsonArray arrayTaker = std::move(array);
    const WBJsonDictionary dictionaryTaker = std::move(dictionary);
    const WBJsonValue valueTaker = std::move(value);
    EXPECT_THROW(array.count(), std::logic_error);
    EXPECT_THROW(array.addObject(1), std::logic_error);
    EXPECT_THROW(std::ignore = (array == arrayTaker), std::logic_error);
    EXPECT_THROW(dictionary.objectForKey("a"), std::logic_error);
    EXPECT_THROW(dictionary.setObject(1, "b"), std::logic_error);
    EXPECT_THROW(value.toVariant(), std::logic_error);
    EXPECT_THROW(std::ignore = JSONData(value), std::logic_error);

    WBJSONDecoder decoder;
    const WBJSONDecoder decoderTaker = std::move(decoder);
    EXPECT_EQ(thrownBy([&] { std::ignore = decoder.objectWithData("[]"); }), "parseState is NULL.");
    EXPECT_THROW(std::ignore = decoder.mutableObjectWithData("[]"), std::logic_error);
    decoder.clearCache();

    array = arrayTaker;
    dictionary = dictionaryTaker;
    EXPECT_EQ(array.count() + dictionary.count(), 2u);
}

TEST(JsonValue, AChangeDuringALoopIsNoticed) {
    WBJsonArray array({1, 2});
    EXPECT_THROW(for (const WBJsonValue &object : array) array.addObject(object), std::logic_error);
}

TEST(JsonValue, ADictionaryGivesItsKeysAndValuesInOrderAndItsEnumeratorKeepsIt) {
    WBJsonDictionary dictionary =
        *mutableObjectFromJSONString(R"({"b":1,"a":[2],"c":"3"})")->dictionary();
    std::vector<WBJsonValue> objects = {4};
    QStringList keys = {"stale"};
    dictionary.getObjects(&objects, &keys);
    EXPECT_EQ(keys, QStringList({"b", "a", "c"}));
    EXPECT_EQ(*JSONString(WBJsonArray(objects)), R"([1,[2],"3"])");
    dictionary.getObjects(nullptr, &keys);
    EXPECT_EQ(keys.size(), 3);

    WBJsonDictionaryEnumerator enumerator = dictionary.keyEnumerator();
    EXPECT_EQ(enumerator.nextObject(), "b");
    dictionary = WBJsonDictionary();
    EXPECT_EQ(enumerator.allObjects(), QStringList({"a", "c"}));
    EXPECT_EQ(enumerator.nextObject(), std::nullopt);
    EXPECT_TRUE(enumerator.allObjects().isEmpty());
}

TEST(JsonDecoder, TakesAPointerWithALengthButNoNullPointer) {
    WBJSONDecoder decoder;
    const char text[] = "[1,{\"a\":2}] and more";
    EXPECT_EQ(*JSONString(*decoder.objectWithUTF8String(text, 11)), R"([1,{"a":2}])");
    EXPECT_FALSE(decoder.objectWithUTF8String(text, 13));
    EXPECT_FALSE(decoder.parseUTF8String(text, 11)->array()->isMutable());
    EXPECT_TRUE(decoder.mutableObjectWithUTF8String(text, 11)->array()->isMutable());
    EXPECT_EQ(*JSONString(*decoder.parseJSONData("{}")), "{}");
    EXPECT_EQ(thrownBy([&] { (void)decoder.objectWithUTF8String(nullptr, 0); }),
              "The string argument is NULL.");
    EXPECT_EQ(thrownBy([&] { (void)decoder.mutableObjectWithUTF8String(nullptr, 3); }),
              "The string argument is NULL.");
}

} // namespace
} // namespace weibo
