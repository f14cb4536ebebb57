// The text and number elements of a custom scene: fitted into their box,
// aligned in it, the first baseline at 0.9 of the size.
import type { NumberElement, TextElement } from "../../model/animation-scene";
import { num, pictureFont } from "./svg-numbers";
import { fitSceneText, groupedNumber } from "./text-layout";

const anchors = { left: "start", center: "middle", right: "end" } as const;

interface SceneTextProps {
    element: TextElement | NumberElement;
    text: string;
    width: number;
    height: number;
}

export function SceneText({ element, text, width, height }: SceneTextProps) {
    const { lines, size } = fitSceneText(text, element.fontSize, element.lineHeight, width, height);
    const x = { left: 0, center: width / 2, right: width }[element.align];
    return (
        <g fill={element.color} fontSize={num(size)} fontWeight={element.fontWeight} textAnchor={anchors[element.align]} {...pictureFont}>
            {lines.map((line, index) => (
                <text key={index} x={num(x)} y={num(0.9 * size + index * size * element.lineHeight)} xmlSpace="preserve">
                    {line}
                </text>
            ))}
        </g>
    );
}

/** A number element's text: prefix, the value grouped with its decimals, suffix. */
export const numberText = (element: NumberElement, value: number) => `${element.prefix}${groupedNumber(value, element.decimals)}${element.suffix}`;
