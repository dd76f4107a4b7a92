#include "weibo/label/attributed_text.h"

#include <algorithm>

namespace weibo {
namespace {

TextAttributes merged(TextAttributes base, const TextAttributes &added) {
    const auto take = [&](auto member) {
        if (added.*member)
            base.*member = added.*member;
    };
    take(&TextAttributes::font);
    take(&TextAttributes::color);
    take(&TextAttributes::underline);
    take(&TextAttributes::strikeOut);
    take(&TextAttributes::superscript);
    take(&TextAttributes::paragraphStyle);
    return base;
}

} // namespace

TextRange intersection(TextRange first, TextRange second) {
    const qsizetype start = std::max(first.location, second.location);
    return {start, std::max<qsizetype>(0, std::min(first.end(), second.end()) - start)};
}

AttributedText::AttributedText(const QString &string, const TextAttributes &attributes) {
    appendRun(string, attributes);
}

TextAttributes AttributedText::attributesAt(qsizetype index) const {
    const auto run = std::ranges::partition_point(
        m_runs, [index](const Run &each) { return each.range.end() <= index; });
    return run != m_runs.end() && run->range.contains(index) ? run->attributes : TextAttributes();
}

AttributedText AttributedText::substring(TextRange range) const {
    AttributedText part;
    for (const Run &run : m_runs) {
        const TextRange shared = intersection(run.range, range);
        part.appendRun(QStringView(m_string).mid(shared.location, shared.length), run.attributes);
    }
    return part;
}

void AttributedText::addAttributes(const TextAttributes &attributes, TextRange range) {
    range = intersection(range, {0, length()});
    const AttributedText changed = substring(range);
    AttributedText result = substring({0, range.location});
    for (const Run &run : changed.m_runs) {
        result.appendRun(QStringView(changed.m_string).mid(run.range.location, run.range.length),
                         merged(run.attributes, attributes));
    }
    result.append(substring({range.end(), length()}));
    *this = std::move(result);
}

void AttributedText::addAttributes(const TextAttributes &attributes) {
    addAttributes(attributes, {0, length()});
}

void AttributedText::append(const AttributedText &text) {
    const AttributedText source = text; // It may be this one.
    for (const auto &[range, attributes] : source.m_runs)
        appendRun(QStringView(source.m_string).mid(range.location, range.length), attributes);
}

void AttributedText::appendRun(QStringView string, const TextAttributes &attributes) {
    if (string.isEmpty())
        return;
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().range.length += string.size();
    else
        m_runs.push_back({{length(), string.size()}, attributes});
    m_string += string;
}

} // namespace weibo
