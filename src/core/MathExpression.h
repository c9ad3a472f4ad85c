#pragma once
// CMathExpression: a short numeric program ("w = width / 2; if(w > 100, 100, w)") compiled
// once into stack-machine instructions and evaluated many times to one float. Statements are
// separated by ";", a statement holding "=" assigns to a variable, names ignore case.
// Rulings:
// - A program that does not compile evaluates to 0: a function called with the wrong number
//   of arguments, a name longer than kMaxMathNameLength, nesting deeper than
//   kMaxMathNesting, or a statement needing more than kMathStackSize values at once. Stack
//   depth is checked while compiling, so evaluation never reads or writes outside the stack.
// - A program whose last statement is an assignment gives the assigned value.
// - rand/randn draw from a generator of the object's own, seeded from the tick count.
// Thread: one object per thread; a shared variable store belongs to the thread using it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/DynArray.h"
#include "core/Random.h"
#include "core/WString.h"

inline constexpr int kMathStackSize = 512;
inline constexpr int kMaxMathNameLength = 255;
inline constexpr int kMaxMathNesting = 512;

// Named float variables; each keeps its address while the store lives, so compiled programs
// can point at them.
class CMathVariableList {
public:
    // The variable of that name (any case), added with the value 0 when missing.
    float* FindOrAdd(std::u16string_view svName);
    // Null when missing.
    float* Find(std::u16string_view svName) const;
    void SetValue(std::u16string_view svName, float fValue) { *FindOrAdd(svName) = fValue; }
    // 0 when missing.
    float GetValue(std::u16string_view svName) const;
    int GetCount() const { return static_cast<int>(m_aVariables.size()); }

private:
    struct SVariable {
        CWString m_strName;
        float m_fValue = 0;
    };
    std::vector<std::unique_ptr<SVariable>> m_aVariables;
};

// The skin layouts know their variables by this name.
using CMathVariableStore = CMathVariableList;

class CMathExpression {
public:
    CMathExpression();
    explicit CMathExpression(const CWString& strText);
    CMathExpression(const CMathExpression&) = delete;
    CMathExpression& operator=(const CMathExpression&) = delete;
    ~CMathExpression();

    // Uses the caller's store from now on (it must outlive this object or the next call); the
    // program is discarded, so Parse again.
    void SetVariables(CMathVariableList* pVariables);
    CMathVariableList* GetVariables() const { return m_pVariables; }

    // Compiles; false (and Evaluate gives 0) when the text is not a valid program.
    bool Parse(const CWString& strText);
    bool IsCompiled() const { return m_bCompiled; }
    // The value of the last statement; 0 when not compiled.
    float Evaluate();
    // Restarts rand and randn from a fixed seed, so that their sequence can be repeated.
    void SeedRandom(uint32_t nSeed) { m_random.Seed(nSeed); }

private:
    struct SInstruction {
        int32_t m_nOpcode = 0;
        float m_fConstant = 0;
        float* m_pVariable = nullptr;
    };
    class CCompiler;

    void Execute(const SInstruction& instruction);
    float DrawRandom(float fValue, double dScale, float fOffset);

    CMathVariableList* m_pVariables = nullptr;
    CDynArray<SInstruction> m_aProgram;
    float m_afStack[kMathStackSize] = {};
    int m_nStackIndex = -1;
    bool m_bCompiled = false;
    std::unique_ptr<CMathVariableList> m_spOwnedVariables;
    CRandom m_random;
};
