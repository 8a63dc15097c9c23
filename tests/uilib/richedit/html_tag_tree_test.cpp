#include "uilib/richedit/html_tag_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTagTree, StrayCloseBracketMakesATag) {
  const HtmlTagTree tree(L"a > b");
  ASSERT_EQ(tree.nodes().size(), 1u);
  const StHtmlNode& node = *tree.nodes()[0];
  EXPECT_EQ(node.name, L"a");
  EXPECT_EQ(node.attributes, L"");
  ASSERT_EQ(node.children.size(), 1u);
  EXPECT_EQ(node.children[0].text, L" b");
}

TEST(HtmlTagTree, TwoLevelsAtMostAndEndTagsCloseByName) {
  const HtmlTagTree tree(L"<div id=1><p>x<b>y</b></p></div><i/>z");
  // <p>, <b> and <i/> all become children of <div>: the tree never goes deeper. Once <b> is
  // closed, an end tag meets it first and stops, so </p> and </div> close nothing.
  ASSERT_EQ(tree.nodes().size(), 1u);
  const StHtmlNode& div = *tree.nodes()[0];
  EXPECT_EQ(div.name, L"div");
  EXPECT_EQ(div.attributes, L"id=1");
  EXPECT_FALSE(div.closed);
  ASSERT_EQ(div.children.size(), 3u);
  const StHtmlNode& p = *div.children[0].node;
  const StHtmlNode& b = *div.children[1].node;
  const StHtmlNode& i = *div.children[2].node;
  EXPECT_EQ(p.name, L"p");
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(b.name, L"b");
  EXPECT_TRUE(b.closed);
  EXPECT_EQ(i.name, L"i");
  EXPECT_TRUE(i.closed);
  // Text goes to the last open child: "z" lands in <p> beside "x".
  ASSERT_EQ(p.children.size(), 2u);
  EXPECT_EQ(p.children[0].text, L"x");
  EXPECT_EQ(p.children[1].text, L"z");
  ASSERT_EQ(b.children.size(), 1u);
  EXPECT_EQ(b.children[0].text, L"y");
}

TEST(HtmlTagTree, ClosedTopNodeLeadsToANewOne) {
  const HtmlTagTree tree(L"<a>x</a>y<img src=\"q\">");
  ASSERT_EQ(tree.nodes().size(), 2u);
  EXPECT_TRUE(tree.nodes()[0]->closed);
  // The text after a closed top-level node opens a nameless one, which adopts the image.
  const StHtmlNode& nameless = *tree.nodes()[1];
  EXPECT_EQ(nameless.name, L"");
  ASSERT_EQ(nameless.children.size(), 2u);
  EXPECT_EQ(nameless.children[0].text, L"y");
  EXPECT_EQ(nameless.children[1].node->attributes, L"src=\"q\"");
}

TEST(HtmlTagTree, QuotesHideBracketsInsideATagOnly) {
  const HtmlTagTree tree(L"<x a='>'>it's");
  ASSERT_EQ(tree.nodes().size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->attributes, L"a='>'");
  ASSERT_EQ(tree.nodes()[0]->children.size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->children[0].text, L"it's");
}

TEST(HtmlTagTree, EachQuoteTogglesRegardlessOfTheOther) {
  // The apostrophe inside double quotes still opens a single quote, which hides the ">".
  const HtmlTagTree tree(L"<x b=\"'\">t");
  ASSERT_EQ(tree.nodes().size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->name, L"");
  ASSERT_EQ(tree.nodes()[0]->children.size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->children[0].text, L"x b=\"'\">t");
}

TEST(HtmlTagTree, UnterminatedCommentIsAnOrdinaryTag) {
  const HtmlTagTree tree(L"<!-- x");
  ASSERT_EQ(tree.nodes().size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->name, L"");
  ASSERT_EQ(tree.nodes()[0]->children.size(), 1u);
  EXPECT_EQ(tree.nodes()[0]->children[0].text, L"!-- x");
}

}  // namespace
