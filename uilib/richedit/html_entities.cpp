/*
 * Translates text to and from HTML character references by running one replacement pass per table
 * row over the whole string. Because each pass works on the result of the one before, the order of
 * the rows is part of the behaviour.
 */
#include "uilib/richedit/html_entities.h"

#include <span>

namespace {

struct Row {
  const wchar_t* from;
  const wchar_t* to;
};

// Order matters: "&" first when encoding, so no reference written later is encoded again.
constexpr Row kEncodeRows[] = {
    {L"&", L"&#38;"},       {L" ", L"&#160;"},      {L"<", L"&#60;"},       {L">", L"&#62;"},
    {L"\"", L"&#34;"},      {L"\u00A9", L"&#169;"}, {L"\u00AE", L"&#174;"}, {L"\u2122", L"&#8482;"},
    {L"\u00D7", L"&#215;"}, {L"\u00F7", L"&#247;"}, {L"\r\n", L"<BR>"},     {L"\n", L"<BR>"},
    {L"\r", L"<BR>"},
};

// "&amp;" stands behind the other named references, so "&amp;lt;" ends as "&lt;" and is not
// decoded further to "<".
constexpr Row kDecodeRows[] = {
    {L"&#160;", L" "},       {L"&#60;", L"<"},        {L"&#62;", L">"},
    {L"&#34;", L"\""},       {L"&#169;", L"\u00A9"},  {L"&#174;", L"\u00AE"},
    {L"&#8482;", L"\u2122"}, {L"&#215;", L"\u00D7"},  {L"&#247;", L"\u00F7"},
    {L"&#38;", L"&"},        {L"&nbsp;", L" "},       {L"&lt;", L"<"},
    {L"&gt;", L">"},         {L"&quot;", L"\""},      {L"&copy;", L"\u00A9"},
    {L"&reg;", L"\u00AE"},   {L"&times;", L"\u00D7"}, {L"&#divide;", L"\u00F7"},
    {L"&amp;", L"&"},        {L"<BR>", L"\r\n"},
};

}  // namespace

std::wstring ReplaceAllText(const std::wstring& source, const std::wstring& what,
                            const std::wstring& with) {
  // An empty pattern would match at the same place forever, and the loop below would never end.
  if (what.empty()) return source;
  std::wstring result;
  result.reserve(source.size());
  size_t from = 0;
  for (size_t hit = source.find(what); hit != std::wstring::npos; hit = source.find(what, from)) {
    result.append(source, from, hit - from);
    result += with;
    // The search goes on in the source, not in the result, so inserted text is never matched
    // again: "&" can become "&#38;" without looping.
    from = hit + what.size();
  }
  result.append(source, from, std::wstring::npos);
  return result;
}

std::wstring ConvertHtmlEntities(const std::wstring& text, bool encode) {
  std::span<const Row> rows =
      encode ? std::span<const Row>(kEncodeRows) : std::span<const Row>(kDecodeRows);
  std::wstring result = text;
  // When encoding, the brackets are replaced before any <BR> is written, and CR LF is handled
  // before a lone LF or CR. "a\r\nb" therefore gives one <BR>, not two.
  for (const Row& row : rows) result = ReplaceAllText(result, row.from, row.to);
  return result;
}
