#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ground/base/intvec.h"
#include "ground/base/reavec.h"

namespace fluvane {

class CharPlex;
class FileStack;

// A number that followed a word of a card, with its used mark.
struct Number {
  double value = 0.0;
  int used = 0;
};

// One word of a card and the numbers that follow it.
class Word {
 public:
  explicit Word(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int IsUsed() const { return used_; }
  void MarkUsed() { used_ = 1; }

  int GiveNumberCount() const { return static_cast<int>(numbers_.size()); }
  // Number i (1-based), marked used.
  double GiveNumber(int i);
  const std::vector<Number>& Numbers() const { return numbers_; }

  // The word that follows, marked used; null at the end of the card.
  Word* NextWord();
  // The following word without marking it.
  Word* PeekNext() const { return next_; }

  // The word's own numbers, each marked used.
  ReaVec GiveReaVec();
  IntVec GiveIntVec();

 private:
  friend class Line;
  std::string text_;
  int used_ = 0;
  std::vector<Number> numbers_;
  Word* next_ = nullptr;
};

// One card of the data file (or one function text) split into words, each
// carrying the numbers that follow it. A character state machine cuts it.
class Line {
 public:
  Line() = default;
  // Splits a function text; unless it is empty, the first word is "MyLine".
  Line(const std::string& text, int expressionMode);
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Reads the next card from the top of the file stack into the buffer and
  // appends its words and numbers to this (cleared) line.
  void Read(FileStack& files, CharPlex& buffer);
  void Clear();

  void ExpressionOn() { expression_ = 1; }
  void ExpressionOff() { expression_ = 0; }
  int IsExpressionMode() const { return expression_; }

  // Classifies one character; returns the end-of-card flag.
  int ClassifyChar(char c);

  void AddWord(std::string text);
  void AddNumber(double value);

  Word* GiveFirstWord() const { return words_.empty() ? nullptr : words_.front().get(); }
  // First word equal to name ignoring case, marked used; null when absent.
  Word* FindWord(const std::string& name);
  ReaVec GiveReaVecAfter(const std::string& name);
  IntVec GiveIntVecAfter(const std::string& name);
  int HasUnusedTerms() const;
  // The terms nobody asked for, in card order, separated by blanks: an
  // unused word with its numbers, a used word's unused numbers after it.
  std::string UnusedTerms() const;

  int GiveWordCount() const { return wordCount_; }
  int GiveNumberCount() const { return numberCount_; }

 private:
  std::vector<std::unique_ptr<Word>> words_;
  int wordCount_ = 0;
  int numberCount_ = 0;
  int comment_ = 0;
  int literal_ = 0;
  int separator_ = 0;
  int digitRun_ = 0;
  int unitsStart_ = 0;
  int operator_ = 0;
  int expression_ = 0;
  int endCard_ = 0;
  int lineComment_ = 0;
  int commentDepth_ = 0;

  void ClearFlags();
  // Cuts collected text into tokens; the end of the text also ends the card.
  void Split(const std::string& text, bool literalNumbers);
};

}  // namespace fluvane
