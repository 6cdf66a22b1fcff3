/*
 * Checks player tokens on their own, without a database: that text and token convert back and
 * forth, that hashes depend on both secret and salt, and that new tokens do not repeat. The store
 * tests rely on these properties.
 */
#include "PlayerToken.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PlayerTokenTest, ReadsBackOnlyWhatItWrote)
{
    const auto token = PlayerToken::generate();
    const auto salt = PlayerToken::newSalt();
    const auto read = PlayerToken::parse(token.text());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), token.text());
    EXPECT_EQ(read->hashUnder(salt), token.hashUnder(salt));
    // Apart from wrong lengths, three texts have the right 64 characters but a wrong one among
    // them: all 'z', a space that a lenient number parser would skip, and a trailing zero byte
    // that C string functions would not see.
    const std::string refused[] = {"", "00", std::string(63, '0'), std::string(65, '0'), std::string(64, 'z'),
        std::string(62, '0') + " 0", std::string(63, '0') + '\0'};
    for (const auto& text : refused)
        EXPECT_FALSE(PlayerToken::parse(text)) << '"' << text << '"';
}

TEST(PlayerTokenTest, HashesTheSecretUnderEachSaltDifferently)
{
    const auto token = PlayerToken::generate();
    const auto one = PlayerToken::newSalt();
    const auto other = PlayerToken::newSalt();
    EXPECT_NE(one, other);
    EXPECT_NE(token.hashUnder(one), token.hashUnder(other));
    EXPECT_TRUE(PlayerToken::sameHash(token.hashUnder(one), token.hashUnder(one)));
    EXPECT_FALSE(PlayerToken::sameHash(token.hashUnder(one), token.hashUnder(other)));
    EXPECT_FALSE(PlayerToken::sameHash(token.hashUnder(one), {})) << "an empty hash matched";
    // The selector is not part of the secret: two tokens sharing it still differ.
    auto text = PlayerToken::generate().text();
    // Overwrites the selector's digits with equally many, so the text still parses and the two
    // tokens differ only in their secrets.
    text.replace(0, 2 * PlayerToken::selectorBytes, token.text().substr(0, 2 * PlayerToken::selectorBytes));
    const auto sharing = PlayerToken::parse(text).value();
    EXPECT_EQ(sharing.selector(), token.selector());
    EXPECT_FALSE(PlayerToken::sameHash(sharing.hashUnder(one), token.hashUnder(one)));
}

TEST(PlayerTokenTest, DrawsEveryTokenAnew)
{
    std::set<std::string> texts;
    constexpr int drawn = 1000;
    for (int i = 0; i < drawn; ++i)
        texts.insert(PlayerToken::generate().text());
    EXPECT_EQ(texts.size(), std::size_t(drawn));
}

} // namespace
