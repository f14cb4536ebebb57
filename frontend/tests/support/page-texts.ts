// The texts the page's own code hands to the message table: the first
// argument of every `translate` call, and the label of every failure it
// words as "…失败：" and a message (`failureMessage`, `showFailure`). An
// argument counts when the type checker knows its text: a literal, or a
// union of literals (a conditional, an `as const` table, a typed label).
import { dirname, join, relative, sep } from "node:path";
import ts from "typescript";

export interface PageText {
    file: string;
    line: number;
    text: string;
}

export interface PageTexts {
    /** Texts passed to `translate`. */
    translated: PageText[];
    /** Labels of worded failures. */
    failureLabels: PageText[];
}

const hasChinese = (text: string) => /[\u3400-\u9fff]/.test(text);

/** The texts a type stands for, when it is a string literal or a union of them (undefined and null aside). */
function literalTexts(type: ts.Type): string[] | undefined {
    const members = type.isUnion() ? type.types : [type];
    const texts: string[] = [];
    for (const member of members) {
        if (member.isStringLiteral()) texts.push(member.value);
        else if (!(member.flags & (ts.TypeFlags.Undefined | ts.TypeFlags.Null))) return undefined;
    }
    return texts;
}

/** Reads the page's sources below `sourceRoot` with the project's compiler settings. */
export function pageTexts(frontendRoot: string, sourceRoot = join(frontendRoot, "src")): PageTexts {
    const configPath = join(frontendRoot, "tsconfig.json");
    const config = ts.getParsedCommandLineOfConfigFile(configPath, {}, { ...ts.sys, onUnRecoverableConfigFileDiagnostic: () => undefined });
    if (!config) throw new Error(`cannot read ${configPath}`);
    const inSources = (file: string) => !relative(sourceRoot, file).startsWith("..");
    const program = ts.createProgram({ rootNames: config.fileNames.filter(inSources), options: config.options });
    const checker = program.getTypeChecker();
    const found: PageTexts = { translated: [], failureLabels: [] };

    const note = (into: PageText[], source: ts.SourceFile, argument: ts.Expression) => {
        const texts = literalTexts(checker.getTypeAtLocation(argument));
        const line = source.getLineAndCharacterOfPosition(argument.getStart(source)).line + 1;
        const file = relative(dirname(sourceRoot), source.fileName).split(sep).join("/");
        for (const text of texts ?? []) into.push({ file, line, text });
    };

    for (const source of program.getSourceFiles()) {
        if (source.isDeclarationFile || !inSources(source.fileName)) continue;
        const visit = (node: ts.Node) => {
            if (ts.isCallExpression(node) && node.arguments.length > 0) {
                const callee = node.expression;
                const name = ts.isIdentifier(callee) ? callee.text : ts.isPropertyAccessExpression(callee) ? callee.name.text : "";
                if (name === "translate") note(found.translated, source, node.arguments[0]);
                if (name === "failureMessage" || name === "showFailure") note(found.failureLabels, source, node.arguments[0]);
            }
            ts.forEachChild(node, visit);
        };
        visit(source);
    }
    found.translated = found.translated.filter(({ text }) => hasChinese(text));
    return found;
}
